/*
 * Finds the hub and player by name once at start, then measures the distance between player and
 * pickup every frame and writes the result into the hub's take fields.
 */
#include "game/player/AddAmmo.h"

#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

void AddAmmo::reflect(TypeBuilder<AddAmmo>& b) {
  b.field("type_ammo", &AddAmmo::type_ammo).field("UIControl", &AddAmmo::UIControl).field("Player", &AddAmmo::Player);
}

void AddAmmo::Start() {
  UIControl = world().find("UI");
  Player = world().find("Player");
}

void AddAmmo::Update() { offer(); }

void AddAmmo::offer() {
  const float d = Vec3::distance(Player->transform().position(), transform().position());
  if (d < kOfferWithin) {
    // The field UIControl hides the class of that name here, so the type needs its full
    // qualification.
    auto& hub = componentOn<::outpost::UIControl>(UIControl, "UIControl");
    hub.take_now = type_ammo;
    hub.Ammo_name = gameObject().name();
    hub.btn_take->setActive(true);
  } else if (d > kOfferWithin && d < kWithdrawWithin) {
    auto& hub = componentOn<::outpost::UIControl>(UIControl, "UIControl");
    // At 5.5 units, for example, the code returns to 0, while Ammo_name keeps its last value.
    hub.take_now = 0;
    hub.btn_take->setActive(false);
  }
}

}  // namespace outpost
