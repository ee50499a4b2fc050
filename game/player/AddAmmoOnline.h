#pragma once
// AddAmmoOnline: a pickup of the networked level. As AddAmmo, but the player and hub it
// offers itself to are the local player's: the player object whose child "UI" carries the
// hub of this device's own player (MyPlayer). A box that exists before that player does
// keeps looking for him each frame.
#include "game/player/AddAmmo.h"

namespace outpost {

class AddAmmoOnline : public AddAmmo {
  OUTPOST_COMPONENT(AddAmmoOnline, AddAmmo)
 public:
  void Start() override;
  void Update() override;

 private:
  void findLocalPlayer();
};

}  // namespace outpost
