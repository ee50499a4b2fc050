#pragma once
// The navigation world of one World: the mesh built from the scene's static geometry and the
// crowd that moves every enabled NavMeshAgent over it with mutual avoidance. Detour sits
// behind this header.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"

namespace outpost {

class NavMeshAgent;

class NavSystem : public WorldSystem {
 public:
  explicit NavSystem(World& world);
  ~NavSystem() override;

  // Builds the mesh again from the static colliders now (objects marked static, active,
  // collider enabled, not a trigger) with the current settings. False when nothing walkable
  // came of it: that is logged once, and agents then stand still.
  bool rebuild();
  // The same from a given triangle soup (tools, benchmarks, tests of the builder).
  bool rebuild(const NavGeometry& geometry);
  NavGeometry gatherStaticGeometry() const;

  const NavSettings& settings() const { return settings_; }
  void setSettings(const NavSettings& s) { settings_ = s; }
  const NavMesh* mesh() const { return mesh_.get(); }
  // The point of the mesh nearest to `p`, if there is a mesh.
  std::optional<Vec3> closestPoint(Vec3 p) const;
  size_t agentCount() const { return agents_.size(); }

  // ---- for NavMeshAgent
  void addAgent(NavMeshAgent& a);
  void removeAgent(NavMeshAgent& a);
  void stopAgent(NavMeshAgent& a, bool brakeAtOnce);
  bool warpAgent(NavMeshAgent& a, Vec3 p);

  // ---- WorldSystem
  void frame(FramePhase phase, float dt) override;
  void sceneBuilt(const Json& settings) override;
  void sceneUnloading() override;

 private:
  struct Crowd;
  void resetCrowd(int capacity);
  void place(NavMeshAgent& a, Vec3 p);
  void unplace(NavMeshAgent& a);
  float effectiveSpeed(const NavMeshAgent& a) const;
  void syncParams(NavMeshAgent& a);
  void request(NavMeshAgent& a);
  void readBack(NavMeshAgent& a, float dt);

  World& world_;
  NavSettings settings_;
  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<Crowd> crowd_;
  std::vector<NavMeshAgent*> agents_;
};

}  // namespace outpost
