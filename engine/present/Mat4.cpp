/*
 * Builds the renderer's transform, view and projection matrices and applies them to points and
 * directions. Translation, rotation and scale start from the identity, the default value of a
 * Mat4, and set only the cells they own. Products act from right to left: in trs a point is scaled
 * first, then turned, then moved.
 */
#include "engine/present/Mat4.h"

#include <cmath>

namespace outpost {

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::rotation(Quat q) {
  // The columns of a rotation matrix are the images of the three axes.
  Vec3 x = q * Vec3::right(), y = q * Vec3::up(), z = q * Vec3::forward();
  Mat4 r;
  const Vec3 cols[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = cols[c].x;
    r.at(1, c) = cols[c].y;
    r.at(2, c) = cols[c].z;
  }
  return r;
}

Mat4 Mat4::scale(Vec3 s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) { return translation(t) * rotation(q) * scale(s); }

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float n, float f) {
  const float cot = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  Mat4 r;
  // Clears the identity's ones; a 1 left at (3, 3) would make w = z + 1 and spoil the divide.
  r.m.fill(0);
  r.at(0, 0) = cot / aspect;
  r.at(1, 1) = cot;
  // Left-handed: the camera looks down +z, so w = +z and depth grows with z.
  r.at(2, 2) = (f + n) / (f - n);
  // With n = 1 and f = 3 the depth row is 2z - 3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 =
  // 1.
  r.at(2, 3) = -2.0f * f * n / (f - n);
  r.at(3, 2) = 1.0f;
  return r;
}

Mat4 Mat4::view(Vec3 position, Quat q) {
  // Inverse of a rigid transform: the transposed rotation, then the rotated negative offset.
  Quat inv = q.inverse();
  return rotation(inv) * translation(-position);
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

std::array<float, 4> Mat4::transform4(Vec3 p) const {
  std::array<float, 4> out{};
  const float v[4] = {p.x, p.y, p.z, 1.0f};
  for (int row = 0; row < 4; ++row) {
    float s = 0;
    for (int k = 0; k < 4; ++k) s += at(row, k) * v[k];
    out[row] = s;
  }
  return out;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  auto v = transform4(p);
  // With w near 0 the coordinates are returned undivided.
  const float w = std::fabs(v[3]) > kEpsilon ? v[3] : 1.0f;
  return {v[0] / w, v[1] / w, v[2] / w};
}

Vec3 Mat4::transformDirection(Vec3 d) const {
  // The translation column is left out, since moving a direction does not change it. Any scale
  // stays in the result, which is not normalized.
  return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
          at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

}  // namespace outpost
