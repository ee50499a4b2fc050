#pragma once
// NavMeshAgent: moves its object over the World's navigation mesh toward a destination,
// avoiding other agents. The NavSystem moves every agent in FramePhase::Navigation, by frame
// time, so a time scale of 0 freezes them.
#include <cstdint>

#include "engine/core/Core.h"

namespace outpost {

class NavSystem;

// A destination that counts how often it was set: an agent copied from a template that never
// had one does not walk to the origin, and setting the same point again (a moving target
// tracked every frame) still counts as a request.
struct NavDestination {
  Vec3 point{};
  uint32_t serial = 0;
  NavDestination& operator=(Vec3 p) {
    point = p;
    ++serial;
    return *this;
  }
  operator Vec3() const { return point; }
};

template <>
struct FieldTraits<NavDestination> : PlainCopy<NavDestination> {
  static const char* typeName() { return "Vec3"; }
  static Json toJson(const NavDestination& d) { return vecToJson(d.point); }
  static void fromJson(NavDestination& d, const Json& j, const LoadContext&) { d = ArgTraits<Vec3>::from(j); }
};

class NavMeshAgent : public Component {
  OUTPOST_COMPONENT(NavMeshAgent, Component)
 public:
  NavDestination destination;
  float speed = 3.5f;           // m/s; 0 holds the agent where it stands
  float acceleration = 8.0f;    // m/s²
  float angularSpeed = 120.0f;  // deg/s of turning toward the way it walks
  float stoppingDistance = 0;   // it halts this near to the destination
  float radius = 0.5f;
  float height = 2.0f;

  // Sets a path to `p`, or to the nearest point of the mesh when `p` is off it.
  void SetDestination(Vec3 p) { destination = p; }
  // Halts now and forgets the path; a new destination moves it again.
  void Stop();
  // Forgets the path; the agent brakes to a halt with its acceleration.
  void ResetPath();
  // Puts the agent (and its object) at `p` on the mesh; a path it had is planned again from
  // there. False when `p` is not near the mesh (the object moves all the same).
  bool Warp(Vec3 p);

  Vec3 velocity() const { return velocity_; }
  // Along the path to its end; 0 without a path.
  float remainingDistance() const { return remainingDistance_; }
  bool hasPath() const { return hasPath_; }
  bool isOnNavMesh() const { return onMesh_; }
  // The point on the mesh the path leads to (the destination, snapped to the mesh).
  Vec3 pathEnd() const { return pathEnd_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class NavSystem;
  NavSystem* system_ = nullptr;
  int crowdIndex_ = -1;
  uint32_t requestedSerial_ = 0;  // the destination serial the system has acted on
  bool wantsPath_ = false;        // a destination is in force (not reset, stopped or done)
  bool warnedOffMesh_ = false;
  Vec3 lastWritten_{};  // where the system last put the object
  Vec3 pathEnd_{};
  Vec3 velocity_{};
  float remainingDistance_ = 0;
  bool hasPath_ = false;
  bool onMesh_ = false;
  // What the crowd was last told; the speed is the effective one (0 while held).
  float appliedSpeed_ = -1, appliedAccel_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
};

}  // namespace outpost
