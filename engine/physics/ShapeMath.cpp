#include "engine/physics/ShapeMath.h"

#include <cmath>

namespace outpost {

namespace {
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

}  // namespace outpost
