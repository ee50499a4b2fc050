#pragma once
// Primitive meshes built on the CPU: box, sphere, capsule, cylinder and plane, with the
// dimensions scene authors expect of an engine's primitives (box 1 m, sphere 1 m across,
// capsule and cylinder 2 m tall and 1 m across, plane 10 x 10 m facing up).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace outpost::app {

enum class Shape { Box, Sphere, Capsule, Cylinder, Plane, Quad };

struct MeshData {
  struct Vertex {
    Vec3 position;
    Vec3 normal;
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
};

// Counter-clockwise seen from outside, in the left-handed space of the game.
MeshData buildMesh(Shape shape);
// The shape a scene names ("box", "Sphere", ...); false when the name is unknown.
bool parseShape(const std::string& name, Shape& out);

}  // namespace outpost::app
