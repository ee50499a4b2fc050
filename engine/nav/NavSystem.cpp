#include "engine/nav/NavSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DetourCommon.h"
#include "DetourCrowd.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshImpl.h"
#include "engine/physics/Collider.h"

namespace outpost {

namespace {

// A move of the object by anyone but this system (a script, the console) larger than this
// is taken as a hand move, and the agent is put where the object now is.
constexpr float kHandMoveEpsilon = 1e-3f;
// A destination that moved less than this from the current one only bends the end of the
// path instead of planning a new one: a pursuer re-aimed at its prey every frame then costs
// a few polygons, not a search.
constexpr float kRetargetSlack = 1.5f;
// How far from the mesh an agent may stand and still be put on it (metres).
constexpr float kPlacementReach = 2.0f;
// How far a destination may lie from the mesh and still be snapped onto it.
constexpr float kDestinationReach = 512.0f;

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }
void toArr(Vec3 v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Active as far as its own flags say: while a scene is being built nothing is awake yet, so
// activeInHierarchy is not set at that time.
bool activeChain(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (!p->activeSelf()) return false;
  return true;
}

bool pending(unsigned char s) {
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

struct NavSystem::Crowd {
  dtCrowd* crowd = nullptr;
  int capacity = 0;
  ~Crowd() { dtFreeCrowd(crowd); }
};

NavSystem::NavSystem(World& world) : world_(world) {}

NavSystem::~NavSystem() {
  for (NavMeshAgent* a : agents_) {
    a->system_ = nullptr;
    a->crowdIndex_ = -1;
  }
}

// ---------------------------------------------------------------- the mesh

NavGeometry NavSystem::gatherStaticGeometry() const {
  NavGeometry g;
  std::vector<Vec3> v;
  std::vector<int> idx;
  for (GameObject* o : world_.allObjects()) {
    if (!o->isStatic() || !activeChain(*o)) continue;
    for (Collider* c : o->getComponents<Collider>()) {
      if (!c->enabled() || c->isTrigger) continue;
      v.clear();
      idx.clear();
      c->appendTriangles(v, idx);
      g.appendSolid(v, idx);
    }
  }
  return g;
}

bool NavSystem::rebuild() { return rebuild(gatherStaticGeometry()); }

bool NavSystem::rebuild(const NavGeometry& geometry) {
  for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
  crowd_.reset();
  mesh_.reset();
  std::string error;
  mesh_ = NavMesh::build(geometry, settings_, error);
  if (!mesh_) {
    const std::string scene = world_.sceneName().empty() ? "" : " of scene \"" + world_.sceneName() + "\"";
    world_.log().warning("navigation: no navigation mesh" + scene + " (" + error + "); agents stand still");
    for (NavMeshAgent* a : agents_) {
      a->onMesh_ = a->hasPath_ = false;
      a->velocity_ = {};
    }
    return false;
  }
  resetCrowd(std::max<int>(128, static_cast<int>(agents_.size()) * 2));
  return true;
}

std::optional<Vec3> NavSystem::closestPoint(Vec3 p) const {
  if (!mesh_) return std::nullopt;
  return mesh_->closestPoint(p);
}

void NavSystem::sceneBuilt(const Json& settings) {
  std::vector<std::string> errors;
  settings_ = NavSettings::parse(
      settings.is_object() && settings.contains("navigation") ? settings["navigation"] : Json(), errors);
  for (const auto& e : errors) world_.log().error("scene \"" + world_.sceneName() + "\": " + e);
  rebuild();
}

void NavSystem::sceneUnloading() {
  for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
  crowd_.reset();
  mesh_.reset();
}

// ---------------------------------------------------------------- the crowd

void NavSystem::resetCrowd(int capacity) {
  crowd_ = std::make_unique<Crowd>();
  crowd_->crowd = dtAllocCrowd();
  crowd_->capacity = capacity;
  const float maxRadius = std::max(settings_.agentRadius, 1.0f);
  if (!crowd_->crowd || !crowd_->crowd->init(capacity, maxRadius, mesh_->impl().mesh)) {
    world_.log().error("navigation: could not make room for " + std::to_string(capacity) + " agents");
    crowd_.reset();
    return;
  }
  // Medium sampling: good enough to steer round one another, cheap enough for a few hundred.
  dtObstacleAvoidanceParams p;
  std::memcpy(&p, crowd_->crowd->getObstacleAvoidanceParams(0), sizeof(p));
  p.velBias = 0.5f;
  p.adaptiveDivs = 5;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 2;
  crowd_->crowd->setObstacleAvoidanceParams(0, &p);
  for (NavMeshAgent* a : agents_) {
    a->crowdIndex_ = -1;
    a->appliedSpeed_ = -1;
  }
  for (NavMeshAgent* a : agents_) {
    if (!crowd_) return;
    if (a->crowdIndex_ < 0) place(*a, a->transform().position());
  }
}

static dtCrowdAgentParams agentParams(const NavMeshAgent& a, float speed) {
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof(p));
  p.radius = std::max(a.radius, 0.05f);
  p.height = std::max(a.height, 0.1f);
  // Never zero: avoidance divides by the desired speed. A speed of 0 is held in place
  // by the system instead.
  p.maxSpeed = std::max(speed, 1e-3f);
  p.maxAcceleration = std::max(a.acceleration, 1e-3f);
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 0;
  return p;
}

void NavSystem::place(NavMeshAgent& a, Vec3 p) {
  a.lastWritten_ = p;
  a.crowdIndex_ = -1;
  a.onMesh_ = false;
  if (!crowd_) return;
  float pos[3], snapped[3];
  toArr(p, pos);
  dtPolyRef ref = 0;
  if (!mesh_->impl().nearest(pos, kPlacementReach, ref, snapped)) {
    if (!a.warnedOffMesh_) {
      a.warnedOffMesh_ = true;
      world_.log().warning("NavMeshAgent on " + a.gameObject().path() + " is not close enough to the navigation mesh");
    }
    a.velocity_ = {};
    a.hasPath_ = false;
    return;
  }
  const dtCrowdAgentParams params = agentParams(a, a.speed);
  int idx = crowd_->crowd->addAgent(snapped, &params);
  if (idx < 0) {
    resetCrowd(crowd_->capacity * 2);  // places every agent again, this one included
    return;
  }
  a.crowdIndex_ = idx;
  a.onMesh_ = true;
  a.warnedOffMesh_ = false;
  a.appliedSpeed_ = a.speed;
  a.appliedAccel_ = a.acceleration;
  a.appliedRadius_ = a.radius;
  a.appliedHeight_ = a.height;
  a.remainingDistance_ = 0;
  if (a.wantsPath_) request(a);
}

void NavSystem::unplace(NavMeshAgent& a) {
  if (crowd_ && a.crowdIndex_ >= 0) crowd_->crowd->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  a.onMesh_ = false;
}

float NavSystem::effectiveSpeed(const NavMeshAgent& a) const {
  if (a.speed <= 0) return 0;
  if (a.stoppingDistance <= 0 || !a.wantsPath_) return a.speed;
  // The speed from which braking at full deceleration ends at the stopping distance: the
  // agent comes to rest there, and when the end moves on (a prey walking away) it follows
  // smoothly instead of stopping and starting.
  const float slack = a.remainingDistance_ - a.stoppingDistance;
  if (slack <= 0) return 0;
  return std::min(a.speed, std::sqrt(2 * std::max(a.acceleration, 1e-3f) * slack));
}

void NavSystem::syncParams(NavMeshAgent& a) {
  const float speed = effectiveSpeed(a);
  if (speed == a.appliedSpeed_ && a.acceleration == a.appliedAccel_ && a.radius == a.appliedRadius_ &&
      a.height == a.appliedHeight_)
    return;
  const dtCrowdAgentParams params = agentParams(a, speed);
  crowd_->crowd->updateAgentParameters(a.crowdIndex_, &params);
  a.appliedSpeed_ = speed;
  a.appliedAccel_ = a.acceleration;
  a.appliedRadius_ = a.radius;
  a.appliedHeight_ = a.height;
}

void NavSystem::request(NavMeshAgent& a) {
  dtCrowd& crowd = *crowd_->crowd;
  dtCrowdAgent* ag = crowd.getEditableAgent(a.crowdIndex_);
  NavMesh::Impl& m = mesh_->impl();
  float want[3], pt[3];
  toArr(a.destination.point, want);
  dtPolyRef ref = 0;
  if (!m.nearest(want, kDestinationReach, ref, pt)) {
    crowd.resetMoveTarget(a.crowdIndex_);
    a.hasPath_ = false;
    return;
  }
  a.pathEnd_ = toVec(pt);
  a.hasPath_ = true;
  if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0 &&
      dtVdist(pt, ag->corridor.getTarget()) < kRetargetSlack) {
    ag->corridor.moveTargetPosition(pt, m.query, crowd.getFilter(0));
    if (dtVdist(ag->corridor.getTarget(), pt) < 0.01f) {
      ag->targetRef = ag->corridor.getLastPoly();
      dtVcopy(ag->targetPos, ag->corridor.getTarget());
      return;
    }
  } else if (pending(ag->targetState) && dtVdist(pt, ag->targetPos) < kRetargetSlack) {
    // The search under way ends at the old point; the crowd finishes the path to this one.
    ag->targetRef = ref;
    dtVcopy(ag->targetPos, pt);
    return;
  }
  crowd.requestMoveTarget(a.crowdIndex_, ref, pt);
  // Until the crowd has corners for the new path, the straight distance stands in for it.
  a.remainingDistance_ = dtVdist(ag->npos, pt);
}

// ---------------------------------------------------------------- agents

void NavSystem::addAgent(NavMeshAgent& a) {
  if (std::find(agents_.begin(), agents_.end(), &a) != agents_.end()) return;
  agents_.push_back(&a);
  a.system_ = this;
  place(a, a.transform().position());
}

void NavSystem::removeAgent(NavMeshAgent& a) {
  auto it = std::find(agents_.begin(), agents_.end(), &a);
  if (it == agents_.end()) return;
  unplace(a);
  agents_.erase(it);
  a.system_ = nullptr;
}

void NavSystem::stopAgent(NavMeshAgent& a, bool brakeAtOnce) {
  a.wantsPath_ = a.hasPath_ = false;
  a.requestedSerial_ = a.destination.serial;
  a.remainingDistance_ = 0;
  if (!crowd_ || a.crowdIndex_ < 0) return;
  crowd_->crowd->resetMoveTarget(a.crowdIndex_);
  if (brakeAtOnce) {
    dtCrowdAgent* ag = crowd_->crowd->getEditableAgent(a.crowdIndex_);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    a.velocity_ = {};
  }
}

bool NavSystem::warpAgent(NavMeshAgent& a, Vec3 p) {
  a.transform().setPosition(p);
  unplace(a);
  a.requestedSerial_ = a.destination.serial;
  place(a, a.transform().position());
  return a.onMesh_;
}

void NavSystem::frame(FramePhase, float dt) {
  if (dt <= 0 || !crowd_) return;
  for (NavMeshAgent* a : agents_) {
    const Vec3 pos = a->transform().position();
    if ((pos - a->lastWritten_).sqrMagnitude() > kHandMoveEpsilon * kHandMoveEpsilon) {
      unplace(*a);
      if (a->destination.serial != a->requestedSerial_) a->wantsPath_ = true;
      a->requestedSerial_ = a->destination.serial;
      place(*a, pos);
      if (!crowd_) return;
    }
    if (a->destination.serial != a->requestedSerial_) {
      a->requestedSerial_ = a->destination.serial;
      a->wantsPath_ = true;
      if (a->crowdIndex_ >= 0) request(*a);
    }
    if (a->crowdIndex_ < 0) continue;
    syncParams(*a);
    dtCrowdAgent* ag = crowd_->crowd->getEditableAgent(a->crowdIndex_);
    if (a->appliedSpeed_ <= 0) {
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
    }
  }
  // Held agents go back where they stood after the step (the crowd would nudge them).
  std::vector<std::pair<NavMeshAgent*, Vec3>> held;
  for (NavMeshAgent* a : agents_)
    if (a->crowdIndex_ >= 0 && a->appliedSpeed_ <= 0)
      held.emplace_back(a, toVec(crowd_->crowd->getAgent(a->crowdIndex_)->npos));
  crowd_->crowd->update(dt, nullptr);
  for (auto& [a, p] : held) {
    dtCrowdAgent* ag = crowd_->crowd->getEditableAgent(a->crowdIndex_);
    toArr(p, ag->npos);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
  }
  for (NavMeshAgent* a : agents_) readBack(*a, dt);
}

void NavSystem::readBack(NavMeshAgent& a, float dt) {
  if (a.crowdIndex_ < 0) {
    a.velocity_ = {};
    return;
  }
  const dtCrowdAgent* ag = crowd_->crowd->getAgent(a.crowdIndex_);
  a.onMesh_ = ag->state != DT_CROWDAGENT_STATE_INVALID;
  Transform& t = a.transform();
  const Vec3 np = toVec(ag->npos);
  if ((np - a.lastWritten_).sqrMagnitude() > 1e-12f) t.setPosition(np);
  a.lastWritten_ = t.position();
  a.velocity_ = toVec(ag->vel);

  Vec3 flat{a.velocity_.x, 0, a.velocity_.z};
  if (flat.sqrMagnitude() > 1e-4f && a.angularSpeed > 0)
    t.setRotation(Quat::rotateTowards(t.rotation(), Quat::lookRotation(flat), a.angularSpeed * dt));

  if (!a.wantsPath_) {
    a.remainingDistance_ = 0;
    a.hasPath_ = false;
    return;
  }
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
    a.remainingDistance_ = Vec3::distance(np, a.pathEnd_);
  } else {
    float d = 0;
    Vec3 prev = np;
    for (int i = 0; i < ag->ncorners; ++i) {
      Vec3 c = toVec(&ag->cornerVerts[i * 3]);
      d += Vec3::distance(prev, c);
      prev = c;
    }
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
      d += Vec3::distance(prev, toVec(ag->corridor.getTarget()));
    a.remainingDistance_ = d;
  }
  if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) a.hasPath_ = false;
}

}  // namespace outpost
