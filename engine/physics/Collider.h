#pragma once
// Colliders: the shapes an object presents to ray casts, overlap queries, character
// controllers and trigger volumes. A collider registers with the World's PhysicsSystem while
// it is enabled and its object is active; its placement follows the object's transform.
#include <array>
#include <vector>

#include "engine/core/Core.h"

namespace outpost {

// An axis-aligned box in world space.
struct Bounds {
  Vec3 min, max;
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  bool contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  bool intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
};

// The primitive behind a collider, in world units (the object's scale applied), centred on
// `center` in world space, oriented by `rotation`. Capsules run along their local y.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vec3 center;
  Quat rotation;
  Vec3 halfExtents;  // Box
  float radius = 0;  // Sphere, Capsule
  float height = 0;  // Capsule: total height, caps included (never below 2 * radius)
  bool operator==(const ColliderShape&) const = default;
};

class PhysicsSystem;

class Collider : public Component {
  OUTPOST_COMPONENT(Collider, Component)
 public:
  Vec3 center{};
  bool isTrigger = false;

  // The layer of its object (0-31), which ray and overlap masks test.
  int layer() const;
  // The shape as placed now (from the transform, not from the physics world's copy).
  virtual ColliderShape worldShape() const = 0;
  // The fields that size the shape and a tag of its kind: the physics world compares them
  // every frame to notice edits made by scripts or the console.
  virtual std::array<float, 4> sizeFields() const = 0;
  // The shape's surface as world-space triangles appended to `vertices`/`indices` (three
  // indices a triangle, wound so that cross(v1 - v0, v2 - v0) points outward). The
  // navigation mesh builder reads those of static colliders.
  virtual void appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;
  Bounds worldBounds() const;
  // Registered with the physics world: enabled, its object active in the hierarchy.
  bool isRegistered() const { return physics_ != nullptr; }
  // Its slot in the physics world (-1 unregistered); for the engine's physics code.
  int physicsId() const { return backendId_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  friend class PhysicsSystem;
  PhysicsSystem* physics_ = nullptr;
  int backendId_ = -1;
};

class BoxCollider : public Collider {
  OUTPOST_COMPONENT(BoxCollider, Collider)
 public:
  Vec3 size{1, 1, 1};
  ColliderShape worldShape() const override;
  std::array<float, 4> sizeFields() const override { return {size.x, size.y, size.z, 1}; }
};

class SphereCollider : public Collider {
  OUTPOST_COMPONENT(SphereCollider, Collider)
 public:
  float radius = 0.5f;
  ColliderShape worldShape() const override;
  std::array<float, 4> sizeFields() const override { return {radius, 0, 0, 2}; }
};

class CapsuleCollider : public Collider {
  OUTPOST_COMPONENT(CapsuleCollider, Collider)
 public:
  float radius = 0.5f;
  float height = 2.0f;
  ColliderShape worldShape() const override;
  std::array<float, 4> sizeFields() const override { return {radius, height, 0, 3}; }
};

}  // namespace outpost
