/*
 * Turns a collider's local fields and its object's transform into the world-space shape from which
 * bounds and triangles are derived. Each worldShape() here takes position and rotation from
 * placed(), then sizes the shape with the absolute scale. The enable, disable and destroy hooks
 * enter and leave the PhysicsSystem, which sets and clears physics_.
 */
#include "engine/physics/Collider.h"

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/ShapeMath.h"

namespace outpost {

int Collider::layer() const { return gameObject().layer(); }

Bounds Collider::worldBounds() const { return shapeBounds(worldShape()); }

void Collider::appendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  shapeTriangles(worldShape(), vertices, indices);
}

// Registration follows the component's effective state: enabled and its object active.
// Leaving the physics world ends every trigger overlap without an exit event.
void Collider::OnEnable() {
  if (auto* p = world().system<PhysicsSystem>()) p->addCollider(*this);
}
void Collider::OnDisable() {
  if (physics_) physics_->removeCollider(*this);
}
// Once OnDisable has unregistered the collider, physics_ is null and this does nothing.
void Collider::OnDestroy() {
  if (physics_) physics_->removeCollider(*this);
}

void Collider::reflect(TypeBuilder<Collider>& b) {
  b.field("center", &Collider::center);
  b.field("isTrigger", &Collider::isTrigger);
}

namespace {
Vec3 absScale(const Transform& t) {
  Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}
// A shape of `kind` placed at the collider's centre with its object's rotation; the caller sizes it.
ColliderShape placed(const Transform& t, ColliderShape::Kind kind, Vec3 center) {
  ColliderShape s;
  s.kind = kind;
  s.center = t.transformPoint(center);
  s.rotation = t.rotation();
  return s;
}
}  // namespace

ColliderShape BoxCollider::worldShape() const {
  const Transform& t = transform();
  ColliderShape s = placed(t, ColliderShape::Kind::Box, center);
  Vec3 sc = absScale(t);
  // Absolute values keep mirrored objects from getting negative extents: size (2, 1, 4) at scale
  // (1, -3, 0.5) gives (1, 1.5, 1).
  s.halfExtents = Vec3::scale(Vec3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, sc) * 0.5f;
  return s;
}
void BoxCollider::reflect(TypeBuilder<BoxCollider>& b) { b.field("size", &BoxCollider::size); }

ColliderShape SphereCollider::worldShape() const {
  const Transform& t = transform();
  ColliderShape s = placed(t, ColliderShape::Kind::Sphere, center);
  Vec3 sc = absScale(t);
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) becomes 1.5.
  s.radius = std::fabs(radius) * std::max({sc.x, sc.y, sc.z});
  return s;
}
void SphereCollider::reflect(TypeBuilder<SphereCollider>& b) { b.field("radius", &SphereCollider::radius); }

ColliderShape CapsuleCollider::worldShape() const {
  const Transform& t = transform();
  ColliderShape s = placed(t, ColliderShape::Kind::Capsule, center);
  Vec3 sc = absScale(t);
  s.radius = std::fabs(radius) * std::max(sc.x, sc.z);
  // The two caps set the least height: radius 0.5 and height 2 at scale (3, 1, 1) give radius 1.5
  // and height 3, not 2.
  s.height = std::max(std::fabs(height) * sc.y, 2 * s.radius);
  return s;
}
void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& b) {
  b.field("radius", &CapsuleCollider::radius);
  b.field("height", &CapsuleCollider::height);
}

}  // namespace outpost
