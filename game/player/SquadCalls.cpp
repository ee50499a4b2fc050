/*
 * Looks up each squad component before touching it; a miss logs a warning and returns instead of
 * throwing, so the caller carries on.
 */
#include "game/player/SquadCalls.h"

#include "game/squad/AIMain.h"
#include "game/squad/AIPos.h"

namespace outpost {

void wakeSquadMate(GameObject& mate) {
  auto* brain = mate.getComponent<AIMain>();
  if (!brain) {
    mate.world().log().warning(mate.path() + " has no AIMain: the squad mate stays down");
    return;
  }
  // Enabled first, so that WakeUP() runs on a brain already switched on.
  brain->setEnabled(true);
  brain->WakeUP();
}

void setSquadFollows(World& w, bool follow) {
  GameObject* aip = w.find("AIP");
  auto* pos = aip ? aip->getComponent<AIPos>() : nullptr;
  if (!pos) {
    w.log().warning("no AIPos on the object AIP: the squad order changes nothing");
    return;
  }
  pos->active = follow;
}

}  // namespace outpost
