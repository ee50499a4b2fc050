#pragma once
#include "engine/math/Math.h"

namespace outpost {

// A half-line: `direction` is unit length when a camera makes it.
struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace outpost
