#pragma once
// Geometry of collider shapes that needs no physics library: bounds, point containment and
// surface triangles.
#include <vector>

#include "engine/physics/Collider.h"

namespace outpost {

Bounds shapeBounds(const ColliderShape& s);
// The point lies inside the shape or on its surface.
bool shapeContains(const ColliderShape& s, Vec3 p);
void shapeTriangles(const ColliderShape& s, std::vector<Vec3>& vertices, std::vector<int>& indices);

// Exact ray tests against primitives in their own frame (centred on the origin, a capsule
// along y), for a ray from `origin` along the unit `dir`. On a hit in [0, maxT]: the entry
// distance and the outward normal there. A ray that starts inside enters at 0, normal -dir.
struct LocalRayHit {
  float t = 0;
  Vec3 normal;
};
bool rayBox(Vec3 origin, Vec3 dir, Vec3 halfExtents, float maxT, LocalRayHit& hit);
bool raySphere(Vec3 origin, Vec3 dir, float radius, float maxT, LocalRayHit& hit);
// `halfSegment`: half the distance between the two cap centres.
bool rayCapsule(Vec3 origin, Vec3 dir, float radius, float halfSegment, float maxT, LocalRayHit& hit);

}  // namespace outpost
