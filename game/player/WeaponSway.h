#pragma once
// WeaponSway: lets a gun model lag behind the view's movement and drift back.
#include "engine/core/Core.h"

namespace outpost {

class WeaponSway : public Behaviour {
  OUTPOST_COMPONENT(WeaponSway, Behaviour)
 public:
  float amount = 0;
  float maxAmount = 0;
  float smootAmount = 0;
  Vec3 initialPosition{};

  void Start() override;
  void Update() override;
};

}  // namespace outpost
