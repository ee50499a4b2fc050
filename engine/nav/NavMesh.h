#pragma once
// The navigation mesh: walkable polygons built from a soup of world-space triangles, cut into
// square tiles so that a large level builds tile by tile. Recast and Detour sit behind this
// header; nothing of them shows here.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/nav/NavSettings.h"

namespace outpost {

// World-space triangles, three indices each, faces wound so that
// cross(b - a, c - a) points out of the solid.
struct NavGeometry {
  // A closed convex solid, as the planes of its faces (outward normal n, offset d: inside
  // where dot(n, p) < d for every plane). The builder rasterises surfaces, not volumes, so
  // without these the floor inside a crate or a hut would come out walkable.
  struct Solid {
    Vec3 min, max;
    std::vector<std::pair<Vec3, float>> planes;
  };
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::vector<Solid> solids;

  // Appends the surface of a closed convex solid (a collider's box, sphere or capsule) whose
  // winding is unknown: its signed volume tells which way it faces, and it is turned round
  // when it faces inward.
  void appendSolid(const std::vector<Vec3>& verts, const std::vector<int>& idx);
  // A horizontal rectangle facing up.
  void addGround(Vec3 center, float sizeX, float sizeZ);
  // An axis-aligned box.
  void addBox(Vec3 center, Vec3 size);
  size_t triangleCount() const { return indices.size() / 3; }
};

class NavMesh {
 public:
  struct Impl;
  ~NavMesh();

  // Builds the mesh, or returns null with the reason in `error` (nothing walkable, settings
  // the voxel grid cannot hold, a level too large for the tile size).
  static std::unique_ptr<NavMesh> build(const NavGeometry& geometry, const NavSettings& settings, std::string& error);

  const NavSettings& settings() const;
  int tileCount() const;
  int polygonCount() const;

  // The point of the mesh nearest to `p` within the box of `halfExtents` around it.
  std::optional<Vec3> nearestPoint(Vec3 p, Vec3 halfExtents) const;
  // The point of the mesh nearest to `p`, searching ever wider boxes (up to about 500 m).
  std::optional<Vec3> closestPoint(Vec3 p) const;
  // The corners of the shortest walk from `from` to `to` (both snapped to the mesh), ending
  // at the reachable point nearest to `to`; empty when either end is off the mesh.
  std::vector<Vec3> findPath(Vec3 from, Vec3 to) const;

  Impl& impl() const { return *impl_; }

 private:
  NavMesh();
  std::unique_ptr<Impl> impl_;
};

}  // namespace outpost
