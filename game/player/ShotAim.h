#pragma once
// ShotAim: the hit zone on each hittable bone of a monster. It passes head-shot stuns to the
// monster brain and damage to the monster's health, both found on `Monster`.
#include "engine/core/Core.h"

namespace outpost {

class ShotAim : public Behaviour {
  OUTPOST_COMPONENT(ShotAim, Behaviour)
 public:
  Ref<GameObject> Monster;  // the monster's root object
  bool online = false;

  void ShotHead();
  void Shot(float damage);
};

}  // namespace outpost
