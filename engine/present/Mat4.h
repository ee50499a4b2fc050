#pragma once
// A 4x4 matrix for the renderer: column-major storage (m[col * 4 + row]), column vectors,
// so the array uploads to GL as it is. Space is left-handed, y up, z forward; clip depth
// runs -1 (near) to 1 (far), the GL convention.
#include <array>

#include "engine/math/Math.h"

namespace outpost {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  const float* data() const { return m.data(); }

  static Mat4 identity() { return {}; }
  static Mat4 translation(Vec3 t);
  static Mat4 rotation(Quat q);
  static Mat4 scale(Vec3 s);
  // Translation * rotation * scale: a transform's local-to-parent matrix.
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  // Vertical field of view in degrees; aspect = width / height.
  static Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
  // World-to-camera for a camera at `position` turned by `rotation` (scale ignored).
  static Mat4 view(Vec3 position, Quat rotation);

  Mat4 operator*(const Mat4& o) const;
  // The point with w = 1, divided by the resulting w (a projected point).
  Vec3 transformPoint(Vec3 p) const;
  Vec3 transformDirection(Vec3 d) const;
  // (x, y, z, w) of the product with (p, 1), before the divide.
  std::array<float, 4> transform4(Vec3 p) const;
};

}  // namespace outpost
