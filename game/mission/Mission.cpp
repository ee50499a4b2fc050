#include "game/mission/Mission.h"

#include "engine/physics/Collider.h"
#include "engine/present/Animation.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/TextTable.h"
#include "game/mission/RoomCalls.h"
#include "game/mission/Settings_Generators.h"
#include "game/mission/holicopter.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {
constexpr int kObjectiveRow = 0;
constexpr float kDistressSeconds = 180;
constexpr float kFinalStageStart = 35;

// A window of the dialogue clock: strictly between `from` and `to`.
bool within(float t, float from, float to) { return t > from && t < to; }
}  // namespace

void Mission::reflect(TypeBuilder<Mission>& b) {
  b.field("online", &Mission::online)
      .field("UIControl", &Mission::UIControl)
      .field("Language", &Mission::Language)
      .field("ready_generate_Online", &Mission::ready_generate_Online)
      .field("Vertolet", &Mission::Vertolet)
      .field("topholicopter", &Mission::topholicopter)
      .field("boss", &Mission::boss)
      .field("mission_complete", &Mission::mission_complete)
      .field("dialog", &Mission::dialog)
      .field("operation_sos", &Mission::operation_sos)
      .field("time", &Mission::time);
  b.op("mission_true", &Mission::mission_true).networked(NetPolicy::AnyMember);
  b.op("mission_Finaly", &Mission::mission_Finaly);
}

void Mission::Start() {
  if (online) {
    if (GameObject* generators = world().findWithTag("Generator"))
      if (Transform* settings = generators->transform().find("Settings"))
        ready_generate_Online = &settings->gameObject();
  } else if (GameObject* hub = world().find("UI")) {
    // The search finds active objects only; scene 0 wakes the hub when play starts, so a hub
    // that is not active yet keeps the reference the scene gives.
    UIControl = hub;
  }
  Language = world().find("Language");
}

Text& Mission::missionText() const {
  auto& hub = componentOn<outpost::UIControl>(UIControl, "UIControl");
  return *hub.text_mission;
}

void Mission::show(int row) { missionText().text = textRow(Language, row); }

void Mission::setTextShown(bool on) { missionText().setEnabled(on); }

void Mission::switchColliderOff() {
  if (auto* c = getComponent<Collider>()) c->setEnabled(false);
}

void Mission::takePlayerHub() {
  if (online) {
    // Each device shows the dialogue to its own player: the first player object may be
    // another member's copy, whose hub this device never shows.
    if (outpost::UIControl* hub = localPlayerHub(world())) UIControl = &hub->gameObject();
    return;
  }
  if (GameObject* player = world().findWithTag("Player"))
    if (Transform* ui = player->transform().find("UI")) UIControl = &ui->gameObject();
}

Settings_Generators* Mission::holder() {
  if (!ready_generate_Online) {
    // The generators come over the network and may reach this device after the laptop wakes.
    if (Settings_Generators* h = findGeneratorProgress(world())) ready_generate_Online = &h->gameObject();
  }
  return ready_generate_Online ? ready_generate_Online->getComponent<Settings_Generators>() : nullptr;
}

void Mission::callDistress() {
  // The progress holder of the networked level takes the call; a level without one (the
  // single-player level) has no distress countdown.
  if (Settings_Generators* h = holder()) h->operation(true, kDistressSeconds);
}

void Mission::mission_true(bool mission) { mission_complete = mission; }

void Mission::OnSerializeNetworkView(net::NetStream& stream) {
  if (stream.isWriting()) stream.send(net::Value(mission_complete));
  else stream.receive(mission_complete);
}

void Mission::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (online) {
    Settings_Generators* h = holder();
    if (h && h->generate_complete && !dialog) {
      callRoom(*this, "mission_true", {true});
      return;
    }
    outpost::UIControl* hub = playerHub(other.gameObject());
    if (!hub) throw MissingReference(other.gameObject().path() + " has no child UI with UIControl");
    hub->text_mission->setEnabled(true);
    hub->text_mission->text = textRow(Language, kObjectiveRow);
    return;
  }
  auto& hub = componentOn<outpost::UIControl>(UIControl, "UIControl");
  if (hub.generate_complete && !dialog) {
    mission_complete = true;
    return;
  }
  setTextShown(true);
  show(kObjectiveRow);
}

void Mission::OnTriggerExit(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (online) {
    if (outpost::UIControl* hub = playerHub(other.gameObject())) hub->text_mission->setEnabled(false);
    return;
  }
  setTextShown(false);
}

void Mission::Update() {
  if (!mission_complete || dialog) return;
  takePlayerHub();
  time += world().deltaTime();
  const float t = time;
  // The first dialogue: the report to headquarters.
  if (within(t, 0, 3)) {
    setTextShown(true);
    show(17);
  } else if (within(t, 3, 6)) {
    show(18);
  } else if (within(t, 9, 12)) {
    show(19);
  } else if (within(t, 15, 18)) {
    show(20);
  } else if (within(t, 18, 21)) {
    show(21);
  } else if (within(t, 21, 24)) {
    show(22);
  } else if (within(t, 24, 27)) {
    show(24);
  } else if (within(t, 27, 30)) {
    setTextShown(false);
    switchColliderOff();
    show(24);
    dialog = true;
    callDistress();
    world().log().info("Missson");
  }
  // The second dialogue, reached only through mission_Finaly.
  else if (within(t, 35, 45)) {
    setTextShown(true);
    switchColliderOff();
    show(43);
  } else if (within(t, 46, 51)) {
    switchColliderOff();
    show(44);
  } else if (within(t, 52, 55)) {
    switchColliderOff();
    show(45);
  } else if (t > 56) {
    setTextShown(false);
    switchColliderOff();
    dialog = true;
  }
}

void Mission::mission_Finaly() {
  time = kFinalStageStart;
  componentOn<holicopter>(topholicopter, "topholicopter").stop = true;
  boss->setActive(true);
  Vertolet->setActive(true);
  if (Transform* cam = Vertolet->transform().find("Start_Camera")) cam->gameObject().setActive(false);
  componentOn<Animation>(Vertolet, "Vertolet").Play("scene_2");
  operation_sos = false;
  takePlayerHub();
  dialog = false;
}

}  // namespace outpost
