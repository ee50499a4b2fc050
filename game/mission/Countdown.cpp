#include "game/mission/Countdown.h"

#include "game/mission/Stations.h"
#include "game/mission/generate.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {
// Every countdown after the first failed one is this long, whatever the level's first was.
constexpr float kRestartSeconds = 300;
}

void runGeneratorCountdown(UIControl& hub) {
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
