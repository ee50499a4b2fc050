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
  std::unique_ptr<btCollisionObject> object;  // kinematic or static: what queries and triggers see
  ColliderShape placed;                       // the shape as last placed
  bool hasShape = false;
  std::array<float, 8> params{};  // the collider's own fields, to notice edits
  bool isTrigger = false, isStatic = false;
  Rigidbody* body = nullptr;  // the dynamic body whose compound holds this collider, if any
};

// A dynamic body: one Bullet rigid body whose compound shape holds every solid collider of
// its object and of the object's descendants (a descendant with a body of its own keeps its
// colliders). The colliders keep their own copies for queries and triggers; those copies
// follow the body's pose and collide with nothing, so the parts of one body never push it.
struct BodyEntry {
  Rigidbody* body = nullptr;
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  std::unique_ptr<btCompoundShape> shape;
  std::unique_ptr<btRigidBody> object;  // user index -1: queries never see it
  std::vector<int> members;             // collider ids
  // The fields as built, and the body's frame (its centre of mass) in the object's frame.
  bool gravity = true;
  float mass = 1;
  Vec3 offsetPos;
  Quat offsetRot;
  bool dirty = false;  // a member changed: rebuilt before the next step
};

struct TriggerPair {
  Ref<Collider> trigger, other;
};

// Per-object data of the physics world, in a dense table indexed by the object's handle slot:
// the walk over every moved object's subtree reads an array instead of probing a hash map.
// Each slot remembers its object, so a slot reused by a newer object never answers for the old.
template <class T>
class PerObject {
 public:
  T* find(const GameObject* g) {
    const uint32_t i = g->handleIndex();
    return i < slots_.size() && slots_[i].owner == g ? &slots_[i].value : nullptr;
  }
  const T* find(const GameObject* g) const { return const_cast<PerObject*>(this)->find(g); }
  T& operator[](const GameObject* g) {
    const uint32_t i = g->handleIndex();
    if (i >= slots_.size()) slots_.resize(i + 1);
    Slot& s = slots_[i];
    if (s.owner != g) {
      s = Slot{g, T{}};
      ++count_;
    }
    return s.value;
  }
  void erase(const GameObject* g) {
    const uint32_t i = g->handleIndex();
    if (i < slots_.size() && slots_[i].owner == g) {
      slots_[i] = Slot{};
      --count_;
    }
  }
  bool empty() const { return count_ == 0; }

 private:
  struct Slot {
    const GameObject* owner = nullptr;
    T value{};
  };
  std::vector<Slot> slots_;
  size_t count_ = 0;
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
  PerObject<std::vector<int>> byObject;  // collider ids on each object
  std::vector<Rigidbody*> bodies;  // registered, built or not
  std::unordered_map<const Rigidbody*, std::unique_ptr<BodyEntry>> built;
  PerObject<BodyEntry*> builtByObject;
  // Colliders registered since the last physics phase: code that adds a component and then
  // sets its size is seen by queries in the same frame.
  std::vector<int> fresh;
  using PairKey = std::pair<uint64_t, uint64_t>;
  std::map<PairKey, TriggerPair> pairs;
  std::vector<GameObject*> moved;            // scratch for the moved-object sync
  std::vector<const btDbvtNode*> rayStack;  // scratch for ray queries, kept to spare allocations

  ColliderEntry* entry(int id) const {
    return id >= 0 && id < static_cast<int>(entries.size()) ? entries[id].get() : nullptr;
  }
  ColliderEntry* entryOf(const btCollisionObject* o) const { return o ? entry(o->getUserIndex()) : nullptr; }
};

}  // namespace outpost
