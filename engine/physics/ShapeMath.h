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

}  // namespace outpost
