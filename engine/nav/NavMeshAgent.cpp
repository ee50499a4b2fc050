/*
 * Holds almost no movement logic: each call goes to the NavSystem that registered the agent, which
 * does the crowd work. OnEnable registers it, and the system's addAgent fills in system_; until
 * then the calls only change the agent's own fields or its object.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/nav/NavSystem.h"

namespace outpost {

void NavMeshAgent::reflect(TypeBuilder<NavMeshAgent>& b) {
  b.field("destination", &NavMeshAgent::destination)
      .field("speed", &NavMeshAgent::speed)
      .field("acceleration", &NavMeshAgent::acceleration)
      .field("angularSpeed", &NavMeshAgent::angularSpeed)
      .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .field("radius", &NavMeshAgent::radius)
      .field("height", &NavMeshAgent::height)
      .readOnly("velocity", &NavMeshAgent::velocity)
      .readOnly("remainingDistance", &NavMeshAgent::remainingDistance)
      .readOnly("hasPath", &NavMeshAgent::hasPath)
      .readOnly("isOnNavMesh", &NavMeshAgent::isOnNavMesh)
      .op("SetDestination", &NavMeshAgent::SetDestination)
      .op("Stop", &NavMeshAgent::Stop)
      .op("ResetPath", &NavMeshAgent::ResetPath)
      .op("Warp", &NavMeshAgent::Warp);
}

void NavMeshAgent::Stop() {
  if (system_)
    system_->stopAgent(*this, true);
  else {
    // Marking the current serial as handled drops a destination set before this call; otherwise
    // the first frame after registration would see a new serial and start walking.
    wantsPath_ = hasPath_ = false;
    requestedSerial_ = destination.serial;
  }
}

void NavMeshAgent::ResetPath() {
  if (system_)
    system_->stopAgent(*this, false);
  else {
    wantsPath_ = hasPath_ = false;
    requestedSerial_ = destination.serial;
  }
}

bool NavMeshAgent::Warp(Vec3 p) {
  if (system_) return system_->warpAgent(*this, p);
  transform().setPosition(p);
  return false;
}

void NavMeshAgent::OnEnable() {
  if (auto* s = world().system<NavSystem>()) s->addAgent(*this);
}

void NavMeshAgent::OnDisable() {
  if (system_) system_->removeAgent(*this);
  system_ = nullptr;
  // A disabled agent is out of the simulation; it starts afresh when enabled again.
  wantsPath_ = hasPath_ = onMesh_ = false;
  // A destination set while disabled raises the serial past this value, so the agent heads there
  // once enabled again.
  requestedSerial_ = destination.serial;
  velocity_ = {};
  remainingDistance_ = 0;
}

// Unregisters before the memory goes, since the system keeps raw pointers to its agents.
void NavMeshAgent::OnDestroy() {
  if (system_) system_->removeAgent(*this);
  system_ = nullptr;
}

}  // namespace outpost
