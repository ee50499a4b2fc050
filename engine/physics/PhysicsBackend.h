#pragma once
// Private to engine/physics: the Bullet side of the physics world. Nothing outside this
// folder includes it.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/Physics.h"

namespace outpost {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Broadphase groups. Only pairs that involve a dynamic body enter Bullet's pair cache: the
// many kinematic colliders (agents, controllers) never pay for narrowphase among
// themselves. Triggers are found by explicit tests in the physics phase.
enum CollisionGroup : int { kGroupSolid = 1, kGroupStatic = 2, kGroupTrigger = 4, kGroupBody = 8 };

struct ColliderEntry {
  Collider* collider = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody while it carries a dynamic body
  ColliderShape placed;                       // the shape as last placed
  bool hasShape = false;
  std::array<float, 8> params{};  // the collider's own fields, to notice edits
  bool isTrigger = false, isStatic = false;
  Rigidbody* body = nullptr;  // the dynamic body it carries, if any
  // The carried body's fields as built, and where the shape sits in the body object's frame.
  bool bodyGravity = true;
  float bodyMass = 1;
  Vec3 bodyOffsetPos;
  Quat bodyOffsetRot;
  uint64_t stamp = 0;
};

struct TriggerPair {
  Ref<Collider> trigger, other;
};

class PhysicsBackend {
 public:
  PhysicsBackend();
  ~PhysicsBackend();

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<ColliderEntry>> entries;  // by id; null slots free
  std::vector<int> freeIds;
  std::unordered_map<const GameObject*, std::vector<int>> byObject;
  std::vector<Rigidbody*> bodies;
  // Colliders registered since the last physics phase: code that adds a component and then
  // sets its size is seen by queries in the same frame.
  std::vector<int> fresh;
  using PairKey = std::pair<uint64_t, uint64_t>;
  std::map<PairKey, TriggerPair> pairs;
  uint64_t stamp = 0;
  std::vector<const btDbvtNode*> rayStack;  // scratch for ray queries, kept to spare allocations

  ColliderEntry* entry(int id) const {
    return id >= 0 && id < static_cast<int>(entries.size()) ? entries[id].get() : nullptr;
  }
  ColliderEntry* entryOf(const btCollisionObject* o) const { return o ? entry(o->getUserIndex()) : nullptr; }
};

}  // namespace outpost
