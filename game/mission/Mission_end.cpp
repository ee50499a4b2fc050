/*
 * Ends a level when a player enters the trigger after the mission script has set both its complete
 * and its dialog flag. The trigger handler then takes one of two paths: the solo one works on the
 * objects the scene wires up, the online one takes player and hub from whoever walked in. Both go
 * through showFinal, which stores progress, switches on the final camera and UI and hands over the
 * hub's figures.
 */
#include "game/mission/Mission_end.h"

#include "engine/physics/Collider.h"
#include "engine/present/Animation.h"
#include "game/mission/Final.h"
#include "game/mission/Mission.h"
#include "game/mission/RoomCalls.h"
#include "net/NetworkView.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {
constexpr const char* kProgressKey = "Complite";
constexpr const char* kSquad[] = {"John", "Mike", "Doni"};
}  // namespace

void Mission_end::reflect(TypeBuilder<Mission_end>& b) {
  b.field("online", &Mission_end::online)
      .field("End_Camera", &Mission_end::End_Camera)
      .field("End_UI", &Mission_end::End_UI)
      .field("mission", &Mission_end::mission)
      .field("player", &Mission_end::player)
      .field("player_ui", &Mission_end::player_ui)
      .field("enemy", &Mission_end::enemy)
      .field("holicopter", &Mission_end::holicopter)
      .field("top", &Mission_end::top);
}

int Mission_end::progressAfter(int complite, float level) {
  // A stored 0 gives 1 whatever the level, so ending level 1 twice from 0 stores 1 and then 2.
  if (complite == 0) return 1;
  if (complite == 1 && level == 1) return 2;
  return complite;
}

void Mission_end::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  auto& script = componentOn<Mission>(mission, "mission");
  if (!script.mission_complete || !script.dialog) return;
  if (online) return boardOnline(other.gameObject());
  auto& hub = componentOn<UIControl>(player_ui, "player_ui");
  componentOn<Final>(End_Camera, "End_Camera");  // checked before anything changes
  showFinal(hub);
  player->setActive(false);
  // Squad mates are looked up by name, and one that is not found is skipped.
  for (const char* mate : kSquad)
    if (GameObject* o = world().find(mate)) o->setActive(false);
  player_ui->setActive(false);
  enemy->setActive(false);
  componentOn<Animation>(holicopter, "holicopter").Play("scene_end");
}

void Mission_end::showFinal(UIControl& hub) {
  auto& final = componentOn<Final>(End_Camera, "End_Camera");
  Preferences& prefs = world().prefs();
  const int before = prefs.getInt(kProgressKey);
  const int after = progressAfter(before, hub.level_now);
  // Written only on a change, so replaying a finished level leaves the stored value alone.
  if (after != before) prefs.setInt(kProgressKey, after);

  End_Camera->setActive(true);
  final.kill = hub.CountKill;
  final.time_end = hub.time_game;
  End_UI->setActive(true);
}

void Mission_end::boardOnline(GameObject& entering) {
  UIControl* hub = playerHub(entering);
  if (!hub) throw MissingReference(entering.path() + " has no child UI with UIControl");
  auto* view = entering.getComponent<net::NetworkView>();
  // Either sign of ownership is enough. On the other devices this is false, so their progress,
  // camera and UI stay untouched and only the boarding player's object goes off.
  const bool mine = hub->MyPlayer || (view && view->isNetworked() && view->isMine());
  if (mine) {
    componentOn<Final>(End_Camera, "End_Camera");  // checked before anything changes
    componentOn<Animation>(holicopter, "holicopter");
    player = &entering;
    player_ui = &hub->gameObject();
    showFinal(*hub);
    if (enemy) enemy->setActive(false);
    holicopter->getComponent<Animation>()->Play("scene_end");
  }
  // Aboard: every device stops showing him.
  entering.setActive(false);
}

}  // namespace outpost
