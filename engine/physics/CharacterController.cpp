#include "engine/physics/CharacterController.h"

#include <cmath>

#include "engine/physics/Physics.h"

namespace outpost {

void CharacterController::Move(Vec3 displacement) {
  if (!isRegistered()) return;
  bool grounded = false;
  Vec3 moved = physics_->moveCharacter(*this, displacement, grounded);
  grounded_ = grounded;
  float dt = world().deltaTime();
  velocity_ = dt > 0 ? moved / dt : Vec3{};
}

// Always upright: the capsule turns with nothing but keeps its offset in the object's frame.
ColliderShape CharacterController::worldShape() const {
  const Transform& t = transform();
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = t.position() + t.rotation() * center;
  s.radius = std::max(std::fabs(radius), 0.01f);
  s.height = std::max(std::fabs(height), 2 * s.radius);
  return s;
}

void CharacterController::reflect(TypeBuilder<CharacterController>& b) {
  b.field("radius", &CharacterController::radius);
  b.field("height", &CharacterController::height);
  b.field("stepOffset", &CharacterController::stepOffset);
  b.field("slopeLimit", &CharacterController::slopeLimit);
  b.readOnly("isGrounded", &CharacterController::isGrounded);
  b.readOnly("velocity", &CharacterController::velocity);
  b.op("Move", &CharacterController::Move);
}

}  // namespace outpost
