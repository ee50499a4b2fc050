/*
 * Moves each child by speed times scaled frame time and wraps x and z separately, leaving the
 * height alone.
 */
#include "game/helpers/WaterScroll.h"

#include <cmath>

namespace outpost {

namespace {
// v wrapped into [-extent/2, extent/2).
float wrap(float v, float extent) {
  if (extent <= 0) return v;
  // With extent 10, 5.2 gives floor(1.02) = 1 and becomes -4.8; exactly 5 becomes -5.
  return v - extent * std::floor(v / extent + 0.5f);
}
}  // namespace

void WaterScroll::reflect(TypeBuilder<WaterScroll>& b) {
  b.field("speed", &WaterScroll::speed).field("size", &WaterScroll::size);
}

void WaterScroll::Update() {
  const float dt = world().deltaTime();
  for (GameObject* ripple : gameObject().children()) {
    Transform& t = ripple->transform();
    Vec3 p = t.localPosition();
    p.x = wrap(p.x + speed.x * dt, size.x);
    p.z = wrap(p.z + speed.y * dt, size.y);
    t.setLocalPosition(p);
  }
}

}  // namespace outpost
