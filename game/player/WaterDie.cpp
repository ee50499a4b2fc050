#include "game/player/WaterDie.h"

#include "engine/physics/Collider.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

void water_die::reflect(TypeBuilder<water_die>& b) { b.field("UIControl", &water_die::UIControl); }

void water_die::Start() { UIControl = world().find("UI"); }

void water_die::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  componentOn<outpost::UIControl>(UIControl, "UIControl").DeathState();
}

}  // namespace outpost
