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

// Always upright: the capsule turns with nothing, and its offset turns with the object's
// heading only. A look that pitches the object (aiming up or down) must neither tilt the
// capsule nor swing its centre into the ground, where it would be pushed out and lift the player.
ColliderShape CharacterController::worldShape() const {
  const Transform& t = transform();
  const Vec3 f = t.rotation() * Vec3::forward();
  const Vec3 r = t.rotation() * Vec3::right();
  // Straight up or down the forward axis has no heading; the right axis still has it.
  const float heading = (f.x * f.x + f.z * f.z > 1e-6f) ? std::atan2(f.x, f.z) : std::atan2(-r.z, r.x);
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = t.position() + Quat::angleAxis(heading * kRad2Deg, Vec3::up()) * center;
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
