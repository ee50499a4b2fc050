/*
 * Small value types for positions, colours and rotations, with scalar helpers in mathf.
 * Quat::euler chains angleAxis turns through the quaternion product, and the product with a vector
 * applies the result. The interpolations clamp t to 0..1, so they don't extrapolate. Normalising
 * something of almost no length gives a fixed fallback, the zero vector for Vec3 and the identity
 * for Quat, instead of dividing by it.
 */
#pragma once
// Vectors and rotations of the game's space: left-handed, y up, z forward, metres.
// Euler angles are degrees applied z, then x, then y (roll, pitch, yaw) and read back in
// [0, 360). A positive pitch tilts the view down; a positive yaw turns +z towards +x.
#include <cmath>
#include <algorithm>
#include <cstdint>

namespace outpost {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
constexpr float kEpsilon = 1e-6f;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  // Exact comparison of the components, with no tolerance for rounding.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  // Index 0 is x and 1 is y; any other index reads z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vec3 normalized() const {
    float m = magnitude();
    // Lengths up to 1e-5 give the zero vector, which callers can test for, as Quat::lookRotation
    // does.
    return m > 1e-5f ? *this / m : Vec3{};
  }
  static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the arguments sets the sign: up cross forward is (0,1,0) x (0,0,1) = (1,0,0),
  // which is right.
  static constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
  static Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
  }
  static Vec3 moveTowards(Vec3 cur, Vec3 target, float maxDelta) {
    Vec3 d = target - cur;
    float m = d.magnitude();
    // Returning target itself makes arrival exact, with no rounding left over, and the second test
    // keeps the division below away from zero. From 0 to 10 with maxDelta 3 the result is 3; from
    // 8 it is 10.
    if (m <= maxDelta || m < kEpsilon) return target;
    return cur + d / m * maxDelta;
  }
  // Unsigned angle in degrees.
  static float angle(Vec3 a, Vec3 b) {
    // One square root of the product serves for both lengths. If either vector is zero there is no
    // angle, and 0 is returned.
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0;
    // The clamp is needed because rounding can put the cosine just outside [-1, 1], where acos
    // gives NaN.
    return std::acos(std::clamp(dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
  }

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
};
inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Color {
  // The default colour is opaque white.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static Color lerp(Color p, Color q, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
  }
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat identity() { return {}; }
  static Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    // A quaternion stores half the angle: 90 degrees about up gives y and w of about 0.707 each.
    float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotation by z, then x, then y degrees.
  static Quat euler(float ex, float ey, float ez) {
    // The rightmost factor acts first, so the turn about z comes first and the one about y last.
    // eulerAngles takes rotations apart in this same order, so the two must change together.
    return angleAxis(ey, Vec3::up()) * angleAxis(ex, Vec3::right()) * angleAxis(ez, Vec3::forward());
  }
  static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }

  // a * b turns by b first and then by a; swapping the factors gives another rotation in general.
  constexpr Quat operator*(Quat q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Rotates v with two cross products instead of a matrix, and needs a unit quaternion. For a yaw
  // of 90 degrees and v = (0,0,1), t is (1.414,0,0), t * w adds (1,0,0) and the last term adds
  // (0,0,-1), so the result is (1,0,0).
  Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::cross(u, v) * 2.0f;
    return v + t * w + Vec3::cross(u, t);
  }
  // This is the conjugate, which equals the inverse only at unit length.
  constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  Quat normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m > kEpsilon ? Quat{x / m, y / m, z / m, w / m} : identity();
  }
  static constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float angle(Quat a, Quat b) {
    // The absolute value treats q and -q as one rotation, which keeps the result within 0 to 180
    // degrees. The cap at 1 protects acos from rounding.
    float d = std::min(std::fabs(dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
  }

  // Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const;
  static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
  static Quat fromBasis(Vec3 right, Vec3 up, Vec3 forward);
  static Quat slerp(Quat a, Quat b, float t);
  static Quat lerp(Quat a, Quat b, float t);
  static Quat rotateTowards(Quat from, Quat to, float maxDegrees);
};

namespace mathf {
inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// floor rounds towards minus infinity, so negative values wrap upwards: repeat(-30, 360) is -30 +
// 360 = 330. The clamp catches rounding at both ends.
inline float repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Angle wrapped into [0, 360).
inline float wrap360(float deg) {
  // fmod keeps the sign of its argument: -450 leaves -90, which the next line lifts to 270.
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle plus 360 rounds to exactly 360, so it is folded to 0 to keep the range
  // half open.
  return r >= 360.0f ? 0.0f : r;
}
inline float deltaAngle(float cur, float target) {
  // The shorter signed turn: from 350 to 10 repeat gives 20, and from 10 to 350 it gives 340,
  // which becomes -20.
  float d = repeat(target - cur, 360.0f);
  return d > 180.0f ? d - 360.0f : d;
}
inline float moveTowards(float cur, float target, float maxDelta) {
  // Landing on target exactly avoids stepping back and forth around it.
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
// The result is not wrapped: from 350 to 10 at t = 1 it is 370.
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
// a + b held at the ends of int instead of overflowing: counters and ranges that a scene or
// the console may set to INT_MAX stay there.
inline constexpr int addSaturated(int a, int b) {
  // The sum is formed in 64 bits because overflow of a signed int is undefined.
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int>(sum);
}
}  // namespace mathf

}  // namespace outpost
