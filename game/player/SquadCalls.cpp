#include "game/player/SquadCalls.h"

namespace outpost {

void wakeSquadMate(GameObject& mate) {
  Component* brain = mate.getComponent("AIMain");
  if (!brain || !brain->typeInfo().findOp("WakeUP", 0)) {
    mate.world().log().warning(mate.path() + " has no AIMain with WakeUP(): the squad mate stays down");
    return;
  }
  brain->setEnabled(true);
  mate.world().invoke(mate, "AIMain.WakeUP", {});
}

void setSquadFollows(World& w, bool follow) {
  GameObject* aip = w.find("AIP");
  Component* pos = aip ? aip->getComponent("AIPos") : nullptr;
  const FieldInfo* active = pos ? pos->typeInfo().findField("active") : nullptr;
  if (!active) {
    w.log().warning("no AIPos with `active` on the object AIP: the squad order changes nothing");
    return;
  }
  active->set(*pos, Json(follow), LoadContext(w, aip));
}

}  // namespace outpost
