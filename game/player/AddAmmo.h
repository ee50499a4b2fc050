#pragma once
// AddAmmo: a pickup the take button acts on (an ammunition box, code 1; a fallen squad mate's
// marker, codes 97..99). Within 5 units of the player it offers its code on the hub and shows
// the take button; between 5 and 6 it withdraws them. Farther away it leaves the hub alone, so
// that several pickups share one hub.
#include "engine/core/Core.h"

namespace outpost {

class AddAmmo : public Behaviour {
  OUTPOST_COMPONENT(AddAmmo, Behaviour)
 public:
  static constexpr float kOfferWithin = 5;
  static constexpr float kWithdrawWithin = 6;

  int type_ammo = 1;          // the take code offered
  Ref<GameObject> UIControl;  // the hub's object, "UI"
  Ref<GameObject> Player;     // "Player"

  void Start() override;
  void Update() override;

 protected:
  // Offers or withdraws this pickup on the hub by the player's distance.
  void offer();
};

}  // namespace outpost
