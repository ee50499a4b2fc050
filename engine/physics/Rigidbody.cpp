/*
 * Passes a body's velocity calls and lifecycle events to the physics system, reading physics_ but
 * never assigning it here.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/Physics.h"

namespace outpost {

Vec3 Rigidbody::velocity() const { return physics_ ? physics_->bodyVelocity(*this) : Vec3{}; }
void Rigidbody::setVelocity(Vec3 v) {
  // Without a registration the value is dropped, not kept for later.
  if (physics_) physics_->setBodyVelocity(*this, v);
}

void Rigidbody::OnEnable() {
  // In a world without physics the body stays unregistered.
  if (auto* p = world().system<PhysicsSystem>()) p->addBody(*this);
}
void Rigidbody::OnDisable() {
  if (physics_) physics_->removeBody(*this);
}
void Rigidbody::OnDestroy() {
  if (physics_) physics_->removeBody(*this);
}

void Rigidbody::reflect(TypeBuilder<Rigidbody>& b) {
  b.field("useGravity", &Rigidbody::useGravity);
  b.field("isKinematic", &Rigidbody::isKinematic);
  b.field("mass", &Rigidbody::mass);
}

}  // namespace outpost
