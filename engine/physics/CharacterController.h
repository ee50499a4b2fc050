#pragma once
// CharacterController: a capsule along y that moves only when told to, sliding along what
// it meets, climbing steps up to stepOffset and slopes up to slopeLimit. It is a collider
// like the others: rays hit it and it walks into trigger volumes. Disabled, it neither
// collides nor is hit (and Move does nothing).
#include "engine/physics/Collider.h"

namespace outpost {

class CharacterController : public Collider {
  OUTPOST_COMPONENT(CharacterController, Collider)
 public:
  float radius = 0.5f;
  float height = 2.0f;
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;  // degrees

  // Moves by `displacement` (world space, metres), stopping at and sliding along non-trigger
  // colliders. Sets isGrounded and velocity.
  void Move(Vec3 displacement);
  // The last Move ended standing on a walkable surface.
  bool isGrounded() const { return grounded_; }
  // What the last Move achieved, per second of frame time.
  Vec3 velocity() const { return velocity_; }

  ColliderShape worldShape() const override;
  std::array<float, 4> sizeFields() const override { return {radius, height, 0, 4}; }

 private:
  bool grounded_ = false;
  Vec3 velocity_{};
};

}  // namespace outpost
