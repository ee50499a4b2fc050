#pragma once
// The renderer's matrices: the engine's Mat4 (column-major, left-handed view space, GL clip
// depth), plus the orthographic projection that only the renderer needs.
#include "engine/present/Mat4.h"

namespace outpost::app {

using outpost::Mat4;

// Maps the box [left, right] x [bottom, top] x [near, far] onto GL's clip cube.
inline Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
  Mat4 r;
  r.at(0, 0) = 2 / (right - left);
  r.at(1, 1) = 2 / (top - bottom);
  r.at(2, 2) = 2 / (farZ - nearZ);
  r.at(0, 3) = -(right + left) / (right - left);
  r.at(1, 3) = -(top + bottom) / (top - bottom);
  r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
  return r;
}

}  // namespace outpost::app
