/*
 * Converts rotations between quaternions, matrix columns and Euler angles, and blends one
 * quaternion into another. lookRotation builds an orthogonal basis and hands it to fromBasis;
 * rotateTowards turns a limit in degrees into a fraction for slerp, which falls back to lerp for
 * nearly equal inputs. The formulas expect unit quaternions.
 */
#include "engine/math/Math.h"

namespace outpost {

Vec3 Quat::eulerAngles() const {
  // Elements of the rotation matrix R = Ry * Rx * Rz that determine the angles.
  float m12 = 2 * (y * z - w * x);
  // Rounding can push the sine slightly past 1, where asin would give NaN.
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ax = std::asin(sx), ay, az;
  // 0.9999 is a pitch of about 89.2 degrees; beyond it both atan2 pairs shrink towards zero and
  // yaw can no longer be told from roll.
  if (std::fabs(sx) < 0.9999f) {
    float m02 = 2 * (x * z + w * y), m22 = 1 - 2 * (x * x + y * y);
    float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {  // gimbal lock: put the whole turn into yaw
    float m00 = 1 - 2 * (y * y + z * z), m20 = 2 * (x * z - w * y);
    ay = std::atan2(-m20, m00);
    az = 0;
  }
  return {mathf::wrap360(ax * kRad2Deg), mathf::wrap360(ay * kRad2Deg), mathf::wrap360(az * kRad2Deg)};
}

Quat Quat::fromBasis(Vec3 r, Vec3 u, Vec3 f) {
  // Columns r, u, f of a rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // The branches keep s well away from zero. A half turn about y has trace -1, takes the m11
  // branch with s = 4 and gives y = 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrMagnitude() < kEpsilon) return identity();
  Vec3 r = Vec3::cross(up, f);
  if (r.sqrMagnitude() < 1e-10f) {  // forward parallel to up: pick any right
    r = Vec3::cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::right(), f);
  }
  r = r.normalized();
  Vec3 u = Vec3::cross(f, r);
  return fromBasis(r, u, f);
}

Quat Quat::lerp(Quat a, Quat b, float t) {
  t = mathf::clamp01(t);
  // q and -q are the same rotation; flipping b takes the shorter way round.
  if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
  t = mathf::clamp01(t);
  float d = dot(a, b);
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  if (d > 0.9995f) return lerp(a, b, t);
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quat Quat::rotateTowards(Quat from, Quat to, float maxDegrees) {
  float a = angle(from, to);
  // angle reads 0 below about 0.16 degrees, so the turn ends exactly on its target and the
  // division never meets zero.
  if (a < 1e-4f) return to;
  return slerp(from, to, std::min(1.0f, maxDegrees / a));
}

}  // namespace outpost
