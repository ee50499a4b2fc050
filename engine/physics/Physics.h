#pragma once
// The physics world of one World: colliders, ray casts, overlap queries, trigger events,
// character movement and rigid bodies. Bullet sits behind PhysicsBackend; nothing of it
// shows here.
#include <limits>
#include <memory>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace outpost {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

// Whether a query reports trigger colliders: as the world's queriesHitTriggers says, never,
// or always.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

class PhysicsBackend;

class PhysicsSystem : public WorldSystem {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;

  // ---- queries. A ray of maxDistance kInfinity is unlimited. layerMask bit i stands for
  // layer i (-1 every layer). A collider that holds the ray's origin is not hit.
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = -1,
               QueryTriggers q = QueryTriggers::UseGlobal);
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, int layerMask = -1,
               QueryTriggers q = QueryTriggers::UseGlobal);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, int layerMask = -1,
                                     QueryTriggers q = QueryTriggers::UseGlobal);
  // The segment from start to end.
  bool linecast(Vec3 start, Vec3 end, RaycastHit& hit, int layerMask = -1, QueryTriggers q = QueryTriggers::UseGlobal);
  // Colliders whose shape touches the sphere.
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, int layerMask = -1,
                                       QueryTriggers q = QueryTriggers::UseGlobal);

  // ---- for the engine's components
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addBody(Rigidbody& b);
  void removeBody(Rigidbody& b);
  Vec3 bodyVelocity(const Rigidbody& b) const;
  void setBodyVelocity(Rigidbody& b, Vec3 v);
  // Moves a controller's capsule with collide-and-slide; returns the displacement achieved.
  Vec3 moveCharacter(CharacterController& cc, Vec3 displacement, bool& grounded);
  // Brings the physics world's copy of every collider whose object moved up to date.
  void syncMoved();
  // Colliders registered now (static level geometry included).
  std::vector<Collider*> colliders() const;
  // Trigger overlaps in force (trigger, other), for diagnostics and tests.
  std::vector<std::pair<Collider*, Collider*>> triggerOverlaps() const;

  // ---- WorldSystem
  void frame(FramePhase phase, float dt) override;
  void sceneBuilt(const Json& settings) override;
  void sceneUnloading() override;

 private:
  bool hitsTriggers(QueryTriggers q) const {
    return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && queriesHitTriggers);
  }
  World& world_;
  std::unique_ptr<PhysicsBackend> backend_;
};

// The physics world of `w` (throws when physics is not installed).
PhysicsSystem& physics(World& w);

}  // namespace outpost
