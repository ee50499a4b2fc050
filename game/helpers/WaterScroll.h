#pragma once
// WaterScroll: a water surface whose pattern drifts. The pattern is the object's children
// (ripples, foam streaks): each moves by `speed` metres a second in the object's x-z plane and
// wraps around inside `size`, so the surface seems to flow without any texture.
#include "engine/core/Core.h"

namespace outpost {

class WaterScroll : public Behaviour {
  OUTPOST_COMPONENT(WaterScroll, Behaviour)
 public:
  Vec2 speed{0.4f, 0.15f};  // x and z, metres a second
  Vec2 size{10, 10};        // the wrapped extent, centred on the object

  void Update() override;
};

}  // namespace outpost
