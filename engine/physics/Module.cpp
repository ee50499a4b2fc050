/*
 * Adds the physics component types to a type registry and gives a World its PhysicsSystem,
 * scheduled for the Physics phase.
 */
#include "engine/Engine.h"
#include "engine/physics/Physics.h"

namespace outpost {

void registerPhysicsTypes(TypeRegistry& r) {
  r.add<Collider>();
  r.add<BoxCollider>();
  r.add<SphereCollider>();
  r.add<CapsuleCollider>();
  r.add<CharacterController>();
  r.add<Rigidbody>();
}

void installPhysics(World& w) { w.addSystem(std::make_unique<PhysicsSystem>(w), {FramePhase::Physics}); }

}  // namespace outpost
