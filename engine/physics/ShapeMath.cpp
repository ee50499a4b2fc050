#include "engine/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace outpost {

namespace {
constexpr float kInfinityF = std::numeric_limits<float>::infinity();

Vec3 absV(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Half of the capsule's inner segment (the part between the two cap centres).
float halfSegment(const ColliderShape& s) { return std::max(0.0f, s.height * 0.5f - s.radius); }

// Appends a triangle, turned so that its normal points away from `inside`; slivers are
// dropped (the poles of a sphere grid).
void addTriangle(std::vector<Vec3>& v, std::vector<int>& idx, int a, int b, int c, Vec3 inside) {
  Vec3 n = Vec3::cross(v[b] - v[a], v[c] - v[a]);
  if (n.sqrMagnitude() < 1e-14f) return;
  Vec3 centroid = (v[a] + v[b] + v[c]) / 3.0f;
  if (Vec3::dot(n, centroid - inside) < 0) std::swap(b, c);
  idx.insert(idx.end(), {a, b, c});
}
}  // namespace

Bounds shapeBounds(const ColliderShape& s) {
  Vec3 ext;
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      Vec3 ax = absV(s.rotation * Vec3{s.halfExtents.x, 0, 0});
      Vec3 ay = absV(s.rotation * Vec3{0, s.halfExtents.y, 0});
      Vec3 az = absV(s.rotation * Vec3{0, 0, s.halfExtents.z});
      ext = ax + ay + az;
      break;
    }
    case ColliderShape::Kind::Sphere:
      ext = {s.radius, s.radius, s.radius};
      break;
    case ColliderShape::Kind::Capsule:
      ext = absV(s.rotation * Vec3{0, halfSegment(s), 0}) + Vec3{s.radius, s.radius, s.radius};
      break;
  }
  return {s.center - ext, s.center + ext};
}

bool shapeContains(const ColliderShape& s, Vec3 p) {
  Vec3 l = s.rotation.inverse() * (p - s.center);
  switch (s.kind) {
    case ColliderShape::Kind::Box:
      return std::fabs(l.x) <= s.halfExtents.x && std::fabs(l.y) <= s.halfExtents.y &&
             std::fabs(l.z) <= s.halfExtents.z;
    case ColliderShape::Kind::Sphere:
      return l.sqrMagnitude() <= s.radius * s.radius;
    case ColliderShape::Kind::Capsule: {
      float h = halfSegment(s);
      Vec3 onAxis{0, std::clamp(l.y, -h, h), 0};
      return (l - onAxis).sqrMagnitude() <= s.radius * s.radius;
    }
  }
  return false;
}

void shapeTriangles(const ColliderShape& s, std::vector<Vec3>& v, std::vector<int>& idx) {
  int base = static_cast<int>(v.size());
  auto world = [&](Vec3 local) { return s.center + s.rotation * local; };
  if (s.kind == ColliderShape::Kind::Box) {
    Vec3 h = s.halfExtents;
    for (int i = 0; i < 8; ++i) v.push_back(world({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}));
    // Each face as two triangles over its four corners (corner bits: x=1, y=2, z=4).
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (auto& f : faces) {
      addTriangle(v, idx, base + f[0], base + f[1], base + f[2], s.center);
      addTriangle(v, idx, base + f[0], base + f[2], base + f[3], s.center);
    }
    return;
  }
  // Spheres and capsules: a latitude-longitude grid; a capsule splits it at the equator
  // and moves the halves apart by its inner segment.
  const int kLat = 8, kLon = 12;
  float seg = s.kind == ColliderShape::Kind::Capsule ? halfSegment(s) : 0;
  struct Ring {
    float phi, yOffset;
  };
  std::vector<Ring> rings;
  for (int i = 0; i <= kLat; ++i) {
    float phi = -90.0f + 180.0f * i / kLat;
    if (seg > 0 && i == kLat / 2) {
      rings.push_back({phi, -seg});
      rings.push_back({phi, seg});
    } else {
      rings.push_back({phi, i < kLat / 2 ? -seg : seg});
    }
  }
  for (const Ring& r : rings) {
    float cp = std::cos(r.phi * kDeg2Rad), sp = std::sin(r.phi * kDeg2Rad);
    for (int j = 0; j < kLon; ++j) {
      float th = 2 * kPi * j / kLon;
      v.push_back(world({s.radius * cp * std::cos(th), s.radius * sp + r.yOffset, s.radius * cp * std::sin(th)}));
    }
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i) {
    // Outward is away from the nearest point of the inner segment.
    float y = std::clamp((rings[i].yOffset + rings[i + 1].yOffset) * 0.5f, -seg, seg);
    Vec3 inside = world({0, y, 0});
    for (int j = 0; j < kLon; ++j) {
      int a = base + static_cast<int>(i) * kLon + j, b = base + static_cast<int>(i) * kLon + (j + 1) % kLon;
      int c = a + kLon, d = b + kLon;
      addTriangle(v, idx, a, b, d, inside);
      addTriangle(v, idx, a, d, c, inside);
    }
  }
}

// ---------------------------------------------------------------- exact ray tests

bool rayBox(Vec3 o, Vec3 d, Vec3 h, float maxT, LocalRayHit& hit) {
  const float org[3] = {o.x, o.y, o.z}, dir[3] = {d.x, d.y, d.z}, half[3] = {h.x, h.y, h.z};
  float enter = -kInfinityF, leave = kInfinityF;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (dir[i] == 0) {
      // Parallel to this pair of faces: in the slab for ever or never.
      if (org[i] < -half[i] || org[i] > half[i]) return false;
      continue;
    }
    const float inv = 1 / dir[i];
    float t0 = (-half[i] - org[i]) * inv, t1 = (half[i] - org[i]) * inv;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) enter = t0, axis = i;
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (leave < 0) return false;
  if (enter <= 0 || axis < 0) {
    hit = {0, -d};
    return true;
  }
  if (enter > maxT) return false;
  float n[3] = {0, 0, 0};
  n[axis] = dir[axis] > 0 ? -1.0f : 1.0f;
  hit = {enter, {n[0], n[1], n[2]}};
  return true;
}

bool raySphere(Vec3 o, Vec3 d, float r, float maxT, LocalRayHit& hit) {
  const float b = Vec3::dot(o, d);
  if (o.sqrMagnitude() <= r * r) {
    hit = {0, -d};
    return true;
  }
  if (b > 0) return false;  // outside and heading away
  // From the point of closest approach rather than b * b - c: far from the sphere those two
  // are large and nearly equal, and their difference would lose centimetres.
  const float perp = (o - d * b).sqrMagnitude();
  if (perp > r * r) return false;
  const float t = std::max(0.0f, -b - std::sqrt(r * r - perp));
  if (t > maxT) return false;
  Vec3 n = (o + d * t).normalized();
  hit = {t, n.sqrMagnitude() > 0 ? n : -d};
  return true;
}

bool rayCapsule(Vec3 o, Vec3 d, float r, float hs, float maxT, LocalRayHit& hit) {
  // The capsule is the union of the open cylinder and the two end spheres, and it is convex,
  // so the ray enters it where it first enters one of them.
  bool any = false;
  LocalRayHit best{kInfinityF, {}};
  const float a = d.x * d.x + d.z * d.z;
  const float b = o.x * d.x + o.z * d.z;
  const float c = o.x * o.x + o.z * o.z - r * r;
  if (c <= 0 && std::fabs(o.y) <= hs) {
    hit = {0, -d};
    return true;
  }
  if (a > 0 && c > 0) {
    // As for the sphere: measured from the closest approach in the xz plane.
    const float s = -b / a;
    const float perp = Vec3{o.x + d.x * s, 0, o.z + d.z * s}.sqrMagnitude();
    if (perp <= r * r) {
      const float t = s - std::sqrt((r * r - perp) / a);
      const float y = o.y + d.y * t;
      if (t >= 0 && t <= maxT && std::fabs(y) <= hs) {
        Vec3 n = Vec3{o.x + d.x * t, 0, o.z + d.z * t}.normalized();
        best = {t, n.sqrMagnitude() > 0 ? n : -d};
        any = true;
      }
    }
  }
  for (float cy : {-hs, hs}) {
    LocalRayHit s;
    const Vec3 cap{0, cy, 0};
    if (raySphere(o - cap, d, r, maxT, s) && s.t < best.t) {
      best = s;
      any = true;
    }
  }
  if (any) hit = best;
  return any;
}

}  // namespace outpost
