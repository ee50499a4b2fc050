#include "game/player/WaterDie.h"

#include "engine/physics/Collider.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

void water_die::reflect(TypeBuilder<water_die>& b) { b.field("UIControl", &water_die::UIControl); }

// The search finds active objects only: a hub that is not active yet (scene 0 wakes it when play
// starts) keeps the reference the scene gives.
void water_die::Start() {
  if (GameObject* hub = world().find("UI")) UIControl = hub;
}

void water_die::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  componentOn<outpost::UIControl>(UIControl, "UIControl").DeathState();
}

}  // namespace outpost
