#pragma once
// Rigidbody: makes its object a dynamic body of the physics world, shaped by the solid
// colliders of the object and its descendants together (one compound). The body
// falls under the world's gravity (when useGravity) and rests on other colliders; each
// physics step writes its pose back into the transform. Kinematic bodies follow their
// transform instead. Removing the component, or destroying its object, removes the body.
#include "engine/core/Core.h"

namespace outpost {

class PhysicsSystem;

class Rigidbody : public Component {
  OUTPOST_COMPONENT(Rigidbody, Component)
 public:
  bool useGravity = true;
  bool isKinematic = false;
  float mass = 1.0f;

  // Linear velocity of the body (zero while kinematic or unregistered).
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  bool isRegistered() const { return physics_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsSystem;
  PhysicsSystem* physics_ = nullptr;
};

}  // namespace outpost
