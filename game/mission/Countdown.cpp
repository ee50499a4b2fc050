#include "game/mission/Countdown.h"

#include "engine/ui/Graphic.h"
#include "game/mission/Settings_Generators.h"
#include "game/mission/Stations.h"
#include "game/mission/generate.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {
// Every countdown after the first failed one is this long, whatever the level's first was.
constexpr float kRestartSeconds = 300;
}

namespace {
void showRoomCountdown(UIControl& hub) {
  if (!hub.ready_generate_Online) {
    // The generators come over the network and may reach this device after the hub starts.
    if (Settings_Generators* h = findGeneratorProgress(hub.world())) hub.ready_generate_Online = &h->gameObject();
  }
  if (!hub.ready_generate_Online) return;
  auto* holder = hub.ready_generate_Online->getComponent<Settings_Generators>();
  if (!holder) return;
  if (holder->ready_generate > 0 && !holder->generate_complete) {
    hub.generate_time_text->setEnabled(true);
    hub.generate_time_text->text = countdownText(holder->gererate_time, holder->ready_generate);
    if (holder->gererate_time <= 0 || holder->ready_generate == 4) hub.generate_time_text->setEnabled(false);
  }
  // The helicopter's wait: SOS showed the text.
  if (holder->operation_sos) hub.generate_time_text->text = clockText(holder->gererate_time);
}
}  // namespace

void runGeneratorCountdown(UIControl& hub) {
  if (hub.online) return showRoomCountdown(hub);
  if (hub.ready_generate <= 0 || hub.generate_complete) return;
  hub.gererate_time -= hub.world().deltaTime();
  hub.generate_time_text->setEnabled(true);
  hub.generate_time_text->text = countdownText(hub.gererate_time, hub.ready_generate);
  if (hub.gererate_time <= 0) {
    hub.ready_generate = 0;
    hub.gererate_time = kRestartSeconds;
    hub.generate_time_text->setEnabled(false);
    // The restored stations keep humming: only their progress is lost.
    for (int i = 0; i < kStationCount; ++i) {
      if (generate* g = findStation(hub.world(), i)) {
        g->complite = false;
        g->status = 0;
      }
    }
  } else if (hub.ready_generate == 4) {
    hub.generate_complete = true;
    hub.generate_time_text->setEnabled(false);
  }
}

}  // namespace outpost
