#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/ShapeMath.h"

namespace outpost {

PhysicsBackend::PhysicsBackend() {
  // Kinematic colliders are re-placed (and their bounds refreshed) only when they move;
  // Bullet refreshes the bounds of awake dynamic bodies itself.
  dynamics.setForceUpdateAllAabbs(false);
  // Pairs are searched once a step, by the step, instead of at every move of every collider:
  // only dynamic bodies use them, and most frames move thousands of colliders and simulate
  // no body at all.
  broadphase.m_deferedcollide = true;
}

PhysicsBackend::~PhysicsBackend() {
  for (auto& e : entries)
    if (e && e->object) dynamics.removeCollisionObject(e->object.get());
  for (auto& [b, body] : built) dynamics.removeRigidBody(body->object.get());
}

namespace {

uint64_t handleKey(const EngineObject& o) { return (static_cast<uint64_t>(o.handleIndex()) << 32) | o.handleGen(); }

bool inMask(int layerMask, int layer) { return (static_cast<uint32_t>(layerMask) >> (layer & 31)) & 1u; }

// The collider's own fields (not its transform), so that edits made by scripts or the
// console between frames rebuild its shape.
std::array<float, 8> ownParams(const Collider& c) {
  const std::array<float, 4> f = c.sizeFields();
  return {c.center.x, c.center.y, c.center.z, f[0], f[1], f[2], 0, f[3]};
}

bool sameDimensions(const ColliderShape& a, const ColliderShape& b) {
  return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius && a.height == b.height;
}

std::unique_ptr<btCollisionShape> makeShape(const ColliderShape& s) {
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      // Flat boxes (a floor of size y 0) still need some thickness, and Bullet's collision
      // margin must fit inside the box.
      Vec3 h{std::max(s.halfExtents.x, 0.005f), std::max(s.halfExtents.y, 0.005f), std::max(s.halfExtents.z, 0.005f)};
      auto box = std::make_unique<btBoxShape>(toBt(h));
      box->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
      return box;
    }
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
    case ColliderShape::Kind::Capsule: {
      float r = std::max(s.radius, 1e-4f);
      return std::make_unique<btCapsuleShape>(r, std::max(0.0f, s.height - 2 * r));
    }
  }
  return nullptr;
}

btTransform shapeTransform(const ColliderShape& s) { return btTransform(toBt(s.rotation), toBt(s.center)); }

// Decides which colliders a query sees.
struct QueryFilter {
  const PhysicsBackend* be = nullptr;
  int layerMask = -1;
  bool triggers = true;
  bool skipContainingOrigin = false;
  Vec3 origin;
  const GameObject* excludeBelow = nullptr;  // a controller ignores its own object's colliders

  ColliderEntry* accept(const btCollisionObject* o) const {
    ColliderEntry* e = be->entryOf(o);
    if (!e || !e->collider) return nullptr;
    if (e->isTrigger && !triggers) return nullptr;
    if (!inMask(layerMask, e->collider->layer())) return nullptr;
    if (skipContainingOrigin && shapeContains(e->placed, origin)) return nullptr;
    if (excludeBelow)
      for (const GameObject* g = &e->collider->gameObject(); g; g = g->parent())
        if (g == excludeBelow) return nullptr;
    return e;
  }
};

// Nearest hit of a swept shape that the motion runs into; contacts that the motion leaves
// (normals along the motion) do not stop it, so a controller touching a wall can walk away.
struct SweepHit : btCollisionWorld::ClosestConvexResultCallback {
  QueryFilter filter;
  btVector3 dir;
  SweepHit(const btVector3& a, const btVector3& b, QueryFilter f)
      : ClosestConvexResultCallback(a, b), filter(f), dir((b - a).normalized()) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.accept(static_cast<const btCollisionObject*>(p->m_clientObject)) != nullptr;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > -1e-4f) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* self = nullptr;
  std::vector<ColliderEntry*> found;
  // Penetration pushes for the controller: normal pointing out of the other shape, depth.
  std::vector<std::pair<btVector3, float>> pushes;
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return o != self && filter.accept(o) != nullptr;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    bool selfIsA = a->getCollisionObject() == self;
    const btCollisionObject* other = selfIsA ? b->getCollisionObject() : a->getCollisionObject();
    if (cp.getDistance() > 0) return 0;
    if (ColliderEntry* e = filter.be->entryOf(other))
      if (std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
    btVector3 n = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    pushes.push_back({n, -cp.getDistance()});
    return 0;
  }
};

struct AnyContact : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) hit = true;
    return 0;
  }
};

struct AabbCollect : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*> found;
  bool process(const btBroadphaseProxy* p) override {
    found.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
    return true;
  }
};

}  // namespace

// ---------------------------------------------------------------- life

PhysicsSystem::PhysicsSystem(World& world) : world_(world), backend_(std::make_unique<PhysicsBackend>()) {}

PhysicsSystem::~PhysicsSystem() {
  for (auto& e : backend_->entries)
    if (e && e->collider) e->collider->physics_ = nullptr, e->collider->backendId_ = -1;
  for (Rigidbody* b : backend_->bodies) b->physics_ = nullptr;
}

PhysicsSystem& physics(World& w) { return w.require<PhysicsSystem>(); }

void PhysicsSystem::sceneBuilt(const Json& settings) {
  gravity = {0, -9.81f, 0};
  queriesHitTriggers = true;
  auto it = settings.find("physics");
  if (it == settings.end() || it->is_null()) return;
  const Json& p = *it;
  if (!p.is_object()) {
    world_.log().error("physics settings: expected an object");
    return;
  }
  if (auto g = p.find("gravity"); g != p.end()) {
    if (g->is_array() && g->size() == 3 &&
        std::all_of(g->begin(), g->end(), [](const Json& v) { return v.is_number(); }))
      gravity = {(*g)[0].get<float>(), (*g)[1].get<float>(), (*g)[2].get<float>()};
    else
      world_.log().error("physics settings: gravity must be [x, y, z]; kept the default");
  }
  if (auto q = p.find("queriesHitTriggers"); q != p.end()) {
    if (q->is_boolean())
      queriesHitTriggers = q->get<bool>();
    else
      world_.log().error("physics settings: queriesHitTriggers must be a bool; kept the default");
  }
}

void PhysicsSystem::sceneUnloading() { backend_->pairs.clear(); }

// ---------------------------------------------------------------- registration

namespace {

// Rebuilds the Bullet side of an entry from its collider: shape, object kind and groups.
void rebuild(PhysicsBackend& be, int id) {
  ColliderEntry& e = *be.entries[id];
  Collider& c = *e.collider;
  if (e.object) be.dynamics.removeCollisionObject(e.object.get());
  e.object.reset();
  e.placed = c.worldShape();
  e.hasShape = true;
  e.params = ownParams(c);
  e.isTrigger = c.isTrigger;
  e.isStatic = c.gameObject().isStatic();
  e.shape = makeShape(e.placed);
  btTransform xf = shapeTransform(e.placed);
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(e.shape.get());
  o->setWorldTransform(xf);
  o->setUserIndex(id);
  int flags = e.isStatic ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
  if (e.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  int group = e.isTrigger ? kGroupTrigger : (e.isStatic ? kGroupStatic : kGroupSolid);
  // A part of a dynamic body moves with it: it must not push its own body (or any other).
  int mask = (e.isTrigger || e.body) ? 0 : kGroupBody;
  be.dynamics.addCollisionObject(o.get(), group, mask);
  // Asleep for Bullet: only dynamic bodies are simulated; these move when their transform does.
  o->forceActivationState(ISLAND_SLEEPING);
  e.object = std::move(o);
}

// Places an entry where its collider stands now; rebuilds it when its shape changed.
void place(PhysicsBackend& be, int id) {
  ColliderEntry& e = *be.entries[id];
  Collider& c = *e.collider;
  ColliderShape s = c.worldShape();
  if (!e.hasShape || !sameDimensions(s, e.placed) || c.isTrigger != e.isTrigger ||
      c.gameObject().isStatic() != e.isStatic) {
    rebuild(be, id);
    // A part that changed size (a scale animated, say) reshapes its body before the next step.
    if (e.body)
      if (auto it = be.built.find(e.body); it != be.built.end()) it->second->dirty = true;
    return;
  }
  e.placed = s;
  e.object->setWorldTransform(shapeTransform(s));
  be.dynamics.updateSingleAabb(e.object.get());
}

// The body whose compound a solid collider on `g` joins: the nearest registered Rigidbody on
// g or above it (none when that one is kinematic).
Rigidbody* owningBody(const GameObject* g) {
  for (; g; g = g->parent())
    if (auto* b = g->getComponent<Rigidbody>(); b && b->isRegistered()) return b->isKinematic ? nullptr : b;
  return nullptr;
}

bool joinsBodies(const Collider& c) { return !c.isTrigger && !dynamic_cast<const CharacterController*>(&c); }

// The solid colliders of `b`'s object and its descendants, those below another body excepted.
std::vector<int> membersFor(const PhysicsBackend& be, const Rigidbody& b) {
  std::vector<int> out;
  std::vector<const GameObject*> stack{&b.gameObject()};
  while (!stack.empty()) {
    const GameObject* g = stack.back();
    stack.pop_back();
    if (g != &b.gameObject())
      if (auto* own = g->getComponent<Rigidbody>(); own && own->isRegistered()) continue;
    if (const auto* ids = be.byObject.find(g))
      for (int id : *ids)
        if (joinsBodies(*be.entries[id]->collider)) out.push_back(id);
    const auto& kids = g->children();
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(*k);
  }
  return out;
}

float shapeVolume(const ColliderShape& s) {
  switch (s.kind) {
    case ColliderShape::Kind::Box:
      return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ColliderShape::Kind::Sphere:
      return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    case ColliderShape::Kind::Capsule:
      return kPi * s.radius * s.radius * (std::max(0.0f, s.height - 2 * s.radius) + 4.0f / 3.0f * s.radius);
  }
  return 0;
}

BodyEntry* builtOf(const PhysicsBackend& be, const Rigidbody& b) {
  auto it = be.built.find(&b);
  return it == be.built.end() ? nullptr : it->second.get();
}

void destroyBody(PhysicsBackend& be, Rigidbody& b) {
  auto it = be.built.find(&b);
  if (it == be.built.end()) return;
  std::unique_ptr<BodyEntry> body = std::move(it->second);
  be.built.erase(it);
  be.builtByObject.erase(&b.gameObject());
  b.gameObject().unwatchPose();
  be.dynamics.removeRigidBody(body->object.get());
  for (int id : body->members)
    if (ColliderEntry* e = be.entry(id); e && e->body == &b) {
      e->body = nullptr;
      rebuild(be, id);
    }
}

// (Re)builds `b` as one compound of its colliders where they stand, keeping its velocity.
// Without a collider it waits for one.
void buildBody(PhysicsBackend& be, Rigidbody& b) {
  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  if (BodyEntry* old = builtOf(be, b)) {
    linear = old->object->getLinearVelocity();
    angular = old->object->getAngularVelocity();
  }
  destroyBody(be, b);
  if (b.isKinematic) return;
  std::vector<int> ids = membersFor(be, b);
  if (ids.empty()) return;

  auto body = std::make_unique<BodyEntry>();
  body->body = &b;
  body->mass = std::max(b.mass, 1e-3f);  // a dynamic body needs some mass; 0 would pin it
  body->gravity = b.useGravity;
  body->shape = std::make_unique<btCompoundShape>();
  const Transform& t = b.transform();
  const btTransform objectXf(toBt(t.rotation()), toBt(t.position()));
  const btTransform toObject = objectXf.inverse();
  std::vector<float> volumes;
  float total = 0;
  for (int id : ids) {
    ColliderEntry& e = *be.entries[id];
    e.body = &b;
    rebuild(be, id);  // its own copy stops colliding
    auto part = makeShape(e.placed);
    body->shape->addChildShape(toObject * shapeTransform(e.placed), part.get());
    body->parts.push_back(std::move(part));
    body->members.push_back(id);
    volumes.push_back(shapeVolume(e.placed));
    total += volumes.back();
  }
  // The mass is spread by volume, so the centre of mass sits in the bulk of the parts.
  std::vector<btScalar> masses;
  for (float v : volumes)
    masses.push_back(total > 0 ? body->mass * v / total : body->mass / static_cast<float>(volumes.size()));
  btTransform principal;
  btVector3 inertia;
  body->shape->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
  const btTransform toPrincipal = principal.inverse();
  for (int i = 0; i < body->shape->getNumChildShapes(); ++i)
    body->shape->updateChildTransform(i, toPrincipal * body->shape->getChildTransform(i), false);
  body->shape->recalculateLocalAabb();
  body->offsetPos = fromBt(principal.getOrigin());
  body->offsetRot = fromBt(principal.getRotation()).normalized();

  btRigidBody::btRigidBodyConstructionInfo ci(body->mass, nullptr, body->shape.get(), inertia);
  ci.m_startWorldTransform = objectXf * principal;
  body->object = std::make_unique<btRigidBody>(ci);
  btRigidBody& rb = *body->object;
  if (!body->gravity) {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  rb.setUserIndex(-1);
  rb.setLinearVelocity(linear);
  rb.setAngularVelocity(angular);
  be.dynamics.addRigidBody(&rb, kGroupBody, kGroupBody | kGroupSolid | kGroupStatic);
  be.builtByObject[&b.gameObject()] = body.get();
  b.gameObject().watchPose();
  be.built[&b] = std::move(body);
}

void markDirty(PhysicsBackend& be, const Rigidbody* b) {
  if (!b) return;
  if (auto it = be.built.find(b); it != be.built.end()) it->second->dirty = true;
}

// A body whose object was moved by anything but its own write-back (a script, the console)
// is teleported there, keeping its velocity.
void followObject(PhysicsBackend& be, BodyEntry& body) {
  const Transform& t = body.body->transform();
  const btTransform want = btTransform(toBt(t.rotation()), toBt(t.position())) *
                           btTransform(toBt(body.offsetRot), toBt(body.offsetPos));
  const btTransform& cur = body.object->getWorldTransform();
  const float dp = (cur.getOrigin() - want.getOrigin()).length();
  const float dq = std::fabs(cur.getRotation().dot(want.getRotation()));
  if (dp < 1e-3f && dq > 1 - 1e-6f) return;
  body.object->setWorldTransform(want);
  body.object->activate(true);
  be.dynamics.updateSingleAabb(body.object.get());
}

}  // namespace

void PhysicsSystem::addCollider(Collider& c) {
  if (c.physics_) return;
  PhysicsBackend& be = *backend_;
  int id;
  if (!be.freeIds.empty()) {
    id = be.freeIds.back();
    be.freeIds.pop_back();
  } else {
    id = static_cast<int>(be.entries.size());
    be.entries.emplace_back();
  }
  be.entries[id] = std::make_unique<ColliderEntry>();
  be.entries[id]->collider = &c;
  c.physics_ = this;
  c.backendId_ = id;
  be.byObject[&c.gameObject()].push_back(id);
  c.gameObject().watchPose();
  rebuild(be, id);
  be.fresh.push_back(id);
  // It joins its body's compound before the next step (a waiting body is built then too).
  if (joinsBodies(c)) markDirty(be, owningBody(&c.gameObject()));
}

// Ends every trigger overlap of the collider without an exit event: a collider that is
// disabled, whose object is deactivated or destroyed simply stops overlapping, as common
// engines do. Its body (if it was a part of one) is rebuilt of the others.
void PhysicsSystem::removeCollider(Collider& c) {
  if (c.physics_ != this) return;
  PhysicsBackend& be = *backend_;
  int id = c.backendId_;
  ColliderEntry& e = *be.entries[id];
  Rigidbody* partOf = e.body;
  if (e.object) be.dynamics.removeCollisionObject(e.object.get());
  be.entries[id].reset();
  be.freeIds.push_back(id);
  c.gameObject().unwatchPose();
  if (auto* ids = be.byObject.find(&c.gameObject())) {
    std::erase(*ids, id);
    if (ids->empty()) be.byObject.erase(&c.gameObject());
  }
  c.physics_ = nullptr;
  c.backendId_ = -1;
  uint64_t key = handleKey(c);
  std::erase_if(be.pairs, [key](const auto& kv) { return kv.first.first == key || kv.first.second == key; });
  if (partOf)
    if (BodyEntry* body = builtOf(be, *partOf)) {
      std::erase(body->members, id);
      body->dirty = true;
    }
}

void PhysicsSystem::addBody(Rigidbody& b) {
  if (b.physics_) return;
  b.physics_ = this;
  backend_->bodies.push_back(&b);
  syncMoved();
  // Colliders below that were parts of a body above now belong to this one.
  if (auto* above = b.gameObject().parent() ? owningBody(b.gameObject().parent()) : nullptr)
    markDirty(*backend_, above);
  buildBody(*backend_, b);
}

void PhysicsSystem::removeBody(Rigidbody& b) {
  if (b.physics_ != this) return;
  std::erase(backend_->bodies, &b);
  b.physics_ = nullptr;
  destroyBody(*backend_, b);
  if (auto* above = b.gameObject().parent() ? owningBody(b.gameObject().parent()) : nullptr)
    markDirty(*backend_, above);
}

static btRigidBody* bodyObject(const PhysicsBackend& be, const Rigidbody& b) {
  BodyEntry* body = builtOf(be, b);
  return body ? body->object.get() : nullptr;
}

Vec3 PhysicsSystem::bodyVelocity(const Rigidbody& b) const {
  btRigidBody* rb = bodyObject(*backend_, b);
  return rb ? fromBt(rb->getLinearVelocity()) : Vec3{};
}

void PhysicsSystem::setBodyVelocity(Rigidbody& b, Vec3 v) {
  if (btRigidBody* rb = bodyObject(*backend_, b)) {
    rb->setLinearVelocity(toBt(v));
    rb->activate(true);
  }
}

std::vector<Collider*> PhysicsSystem::colliders() const {
  std::vector<Collider*> out;
  for (auto& e : backend_->entries)
    if (e) out.push_back(e->collider);
  return out;
}

std::vector<std::pair<Collider*, Collider*>> PhysicsSystem::triggerOverlaps() const {
  std::vector<std::pair<Collider*, Collider*>> out;
  for (auto& [k, p] : backend_->pairs)
    if (p.trigger && p.other) out.push_back({p.trigger.get(), p.other.get()});
  return out;
}

// ---------------------------------------------------------------- moving

void PhysicsSystem::syncMoved() {
  PhysicsBackend& be = *backend_;
  for (int id : be.fresh)
    if (ColliderEntry* e = be.entry(id)) {
      const Collider& c = *e->collider;
      if (ownParams(c) != e->params || c.isTrigger != e->isTrigger || c.gameObject().isStatic() != e->isStatic)
        rebuild(be, id);
    }
  // Only watched objects are on the list: each one's own colliders and body follow it. A
  // collider below a moved object was put there by the move itself (see Transform).
  world_.takeMoved(be.moved);
  for (GameObject* g : be.moved) {
    if (BodyEntry** b = be.builtByObject.find(g)) followObject(be, **b);
    // By index: placing never changes the object's list, but keep the loop independent of it.
    if (const auto* ids = be.byObject.find(g))
      for (size_t k = 0; k < ids->size(); ++k) place(be, (*ids)[k]);
    // Read back so that its world pose is cached again: the next move of an ancestor then
    // reaches it and notes it (see Transform::invalidateWorld).
    (void)g->transform().rotation();
  }
}

void PhysicsSystem::frame(FramePhase phase, float dt) {
  if (phase != FramePhase::Physics) return;
  PhysicsBackend& be = *backend_;
  // Field edits (size, radius, isTrigger, static, body settings) take effect here.
  for (size_t id = 0; id < be.entries.size(); ++id) {
    ColliderEntry* e = be.entries[id].get();
    if (!e) continue;
    const Collider& c = *e->collider;
    if (ownParams(c) != e->params || c.isTrigger != e->isTrigger || c.gameObject().isStatic() != e->isStatic) {
      Rigidbody* partOf = e->body;
      rebuild(be, static_cast<int>(id));
      markDirty(be, partOf);
      // A collider that became solid joins the body above it.
      if (!partOf && joinsBodies(c)) markDirty(be, owningBody(&c.gameObject()));
    }
  }
  be.fresh.clear();
  for (Rigidbody* b : std::vector<Rigidbody*>(be.bodies)) {
    BodyEntry* body = builtOf(be, *b);
    if (b->isKinematic) {
      if (body) destroyBody(be, *b);
    } else if (!body || body->dirty || std::max(b->mass, 1e-3f) != body->mass || b->useGravity != body->gravity) {
      buildBody(be, *b);
    }
  }
  syncMoved();
  if (dt <= 0) return;

  // Dynamic bodies: fixed sub-steps of at most 1/60 s, so that long frames do not tunnel.
  if (!be.built.empty()) {
    be.dynamics.setGravity(toBt(gravity));
    // Counted in double and capped before the conversion: only a huge time scale makes a frame
    // longer than the cap (18 minutes), and its count must neither wrap around an int nor run
    // for hours; such a frame takes longer sub-steps instead.
    constexpr int kMaxSubSteps = 1 << 16;
    const double steps = std::ceil(static_cast<double>(dt) * 60.0 - 1e-4);
    int n = steps >= kMaxSubSteps ? kMaxSubSteps : std::max(1, static_cast<int>(steps));
    for (int i = 0; i < n; ++i) be.dynamics.stepSimulation(dt / n, 0);
    for (auto& [b, body] : be.built) {
      const btTransform& xf = body->object->getWorldTransform();
      Quat frameRot = fromBt(xf.getRotation()).normalized();
      Quat objRot = (frameRot * body->offsetRot.inverse()).normalized();
      Vec3 objPos = fromBt(xf.getOrigin()) - objRot * body->offsetPos;
      body->body->transform().setPositionAndRotation(objPos, objRot);
    }
    syncMoved();
  }

  // Trigger overlaps: each non-static trigger against the non-static solids around it.
  std::map<PhysicsBackend::PairKey, TriggerPair> now;
  AabbCollect near;
  for (auto& te : be.entries) {
    if (!te || !te->isTrigger || te->isStatic) continue;
    btVector3 lo, hi;
    te->object->getCollisionShape()->getAabb(te->object->getWorldTransform(), lo, hi);
    near.found.clear();
    be.broadphase.aabbTest(lo, hi, near);
    for (const btCollisionObject* o : near.found) {
      ColliderEntry* oe = be.entryOf(o);
      if (!oe || oe == te.get() || oe->isTrigger || oe->isStatic) continue;
      if (&oe->collider->gameObject() == &te->collider->gameObject()) continue;
      AnyContact contact;
      be.dynamics.contactPairTest(te->object.get(), oe->object.get(), contact);
      if (!contact.hit) continue;
      now[{handleKey(*te->collider), handleKey(*oe->collider)}] = {te->collider, oe->collider};
    }
  }
  struct Event {
    bool enter;
    Ref<Collider> trigger, other;
  };
  std::vector<Event> events;
  for (auto& [k, p] : now)
    if (!be.pairs.count(k)) events.push_back({true, p.trigger, p.other});
  for (auto& [k, p] : be.pairs)
    if (!now.count(k)) events.push_back({false, p.trigger, p.other});
  be.pairs = std::move(now);

  // Handed out only now: a hook may move, disable or destroy anything, including the
  // colliders of later events, which are then skipped.
  auto alive = [](const Event& ev) {
    return ev.trigger && ev.other && ev.trigger->isRegistered() && ev.other->isRegistered();
  };
  auto deliver = [&](const Event& ev, GameObject& to, const Ref<Collider>& arg) {
    std::vector<Ref<Component>> comps;
    for (auto& c : to.components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      if (!alive(ev)) return;
      Collider& other = *arg.get();
      if (ev.enter)
        world_.guarded(c, "OnTriggerEnter", [c, &other] { c->OnTriggerEnter(other); });
      else
        world_.guarded(c, "OnTriggerExit", [c, &other] { c->OnTriggerExit(other); });
    }
  };
  for (const Event& ev : events) {
    if (!alive(ev)) continue;
    deliver(ev, ev.trigger->gameObject(), ev.other);
    if (!alive(ev)) continue;
    deliver(ev, ev.other->gameObject(), ev.trigger);
  }
}

// ---------------------------------------------------------------- queries

namespace {
bool validRay(Vec3 origin, Vec3 dir, float maxDistance) {
  auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  return finite(origin) && finite(dir) && dir.sqrMagnitude() > 1e-12f && !std::isnan(maxDistance) && maxDistance > 0;
}

// A ray against the broadphase trees and the exact primitives. Rays are the most frequent
// query (every monster's sight, every shot), so they skip Bullet's generic convex cast: the
// trees are walked near child first and cut at the nearest hit found so far, and boxes,
// spheres and capsules are intersected in closed form.
struct RayWalk {
  btVector3 from, dir;
  float inv[3];
  bool parallel[3];

  RayWalk(Vec3 origin, Vec3 unitDir) : from(toBt(origin)), dir(toBt(unitDir)) {
    for (int i = 0; i < 3; ++i) {
      parallel[i] = dir[i] == 0;
      inv[i] = parallel[i] ? 0 : 1 / dir[i];
    }
  }

  // Where the ray enters the box within [0, cut]; false when it does not. Ties with the cut
  // pass, so that an equally near collider still gets its exact test.
  bool entersBox(const btVector3& lo, const btVector3& hi, float cut, float& enter) const {
    float t0 = 0, t1 = cut;
    for (int i = 0; i < 3; ++i) {
      if (parallel[i]) {
        if (from[i] < lo[i] || from[i] > hi[i]) return false;
        continue;
      }
      float a = (lo[i] - from[i]) * inv[i], b = (hi[i] - from[i]) * inv[i];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return false;
    }
    enter = t0;
    return true;
  }

  // The exact entry into the collision object's shape, in metres along the ray.
  bool hitObject(const btCollisionObject& o, float cut, float& t, btVector3& normal) const {
    const btTransform& xf = o.getWorldTransform();
    const btVector3 lo = xf.invXform(from);
    const btVector3 ld = dir * xf.getBasis();  // the basis transposed: into the shape's frame
    const Vec3 lov = fromBt(lo), ldv = fromBt(ld);
    const btCollisionShape* shape = o.getCollisionShape();
    LocalRayHit h;
    bool hit = false;
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        hit = rayBox(lov, ldv, fromBt(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()), cut, h);
        break;
      case SPHERE_SHAPE_PROXYTYPE:
        hit = raySphere(lov, ldv, static_cast<const btSphereShape*>(shape)->getRadius(), cut, h);
        break;
      case CAPSULE_SHAPE_PROXYTYPE: {
        auto* c = static_cast<const btCapsuleShape*>(shape);
        if (c->getUpAxis() == 1) {
          hit = rayCapsule(lov, ldv, c->getRadius(), c->getHalfHeight(), cut, h);
          break;
        }
        [[fallthrough]];
      }
      default:
        return hitGeneric(o, cut, t, normal);
    }
    if (!hit) return false;
    t = h.t;
    normal = xf.getBasis() * toBt(h.normal);
    return true;
  }

  // Any other shape: Bullet's own test over the stretch of the ray that can still matter.
  bool hitGeneric(const btCollisionObject& o, float cut, float& t, btVector3& normal) const {
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    float enter = 0;
    if (!entersBox(lo, hi, cut, enter)) return false;
    const float len = std::min(cut, (hi - lo).length() + enter + 1);
    const btVector3 to = from + dir * len;
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(&o), o.getCollisionShape(),
                                    o.getWorldTransform(), cb);
    if (!cb.hasHit()) return false;
    t = cb.m_closestHitFraction * len;
    normal = cb.m_hitNormalWorld;
    return true;
  }

  // Visits every leaf of both trees that the ray may reach within `cut`, which `leaf` may
  // lower as it finds hits. `stack` is scratch space kept by the caller.
  template <class Leaf>
  void walk(btDbvtBroadphase& bp, float& cut, std::vector<const btDbvtNode*>& stack, Leaf leaf) const {
    stack.clear();
    for (const btDbvt& tree : bp.m_sets)
      if (tree.m_root) stack.push_back(tree.m_root);
    float enter = 0;
    while (!stack.empty()) {
      const btDbvtNode* n = stack.back();
      stack.pop_back();
      if (!entersBox(n->volume.Mins(), n->volume.Maxs(), cut, enter)) continue;
      if (n->isleaf()) {
        auto* proxy = static_cast<const btBroadphaseProxy*>(n->data);
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A dynamic body is seen through its colliders' own copies, never as a whole.
        if (o->getUserIndex() >= 0) leaf(*o);
        continue;
      }
      // Near child on top, so that its hits cut the far one.
      float e0 = 0, e1 = 0;
      const bool in0 = entersBox(n->childs[0]->volume.Mins(), n->childs[0]->volume.Maxs(), cut, e0);
      const bool in1 = entersBox(n->childs[1]->volume.Mins(), n->childs[1]->volume.Maxs(), cut, e1);
      if (in0 && in1) {
        stack.push_back(e0 <= e1 ? n->childs[1] : n->childs[0]);
        stack.push_back(e0 <= e1 ? n->childs[0] : n->childs[1]);
      } else if (in0) {
        stack.push_back(n->childs[0]);
      } else if (in1) {
        stack.push_back(n->childs[1]);
      }
    }
  }
};
}  // namespace

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                            QueryTriggers q) {
  if (!validRay(origin, direction, maxDistance)) return false;
  syncMoved();
  PhysicsBackend& be = *backend_;
  if (be.byObject.empty()) return false;
  const Vec3 dir = direction.normalized();
  const RayWalk ray(origin, dir);
  const QueryFilter filter{&be, layerMask, hitsTriggers(q), true, origin, nullptr};
  float cut = maxDistance;
  ColliderEntry* best = nullptr;
  int bestId = -1;
  btVector3 bestNormal;
  // Equally near colliders: the one in the lower slot wins, whatever the trees' shape.
  ray.walk(be.broadphase, cut, be.rayStack, [&](const btCollisionObject& o) {
    float t;
    btVector3 n;
    if (!ray.hitObject(o, cut, t, n)) return;
    const int id = o.getUserIndex();
    if (best && (t > cut || (t == cut && id > bestId))) return;
    ColliderEntry* e = filter.accept(&o);
    if (!e) return;
    best = e, bestId = id, cut = t, bestNormal = n;
  });
  if (!best) return false;
  hit.collider = best->collider;
  hit.point = origin + dir * cut;
  hit.normal = fromBt(bestNormal).normalized();
  hit.distance = cut;
  return true;
}

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask, QueryTriggers q) {
  RaycastHit h;
  return raycast(origin, direction, h, maxDistance, layerMask, q);
}

std::vector<RaycastHit> PhysicsSystem::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                                  QueryTriggers q) {
  std::vector<RaycastHit> out;
  if (!validRay(origin, direction, maxDistance)) return out;
  syncMoved();
  PhysicsBackend& be = *backend_;
  if (be.byObject.empty()) return out;
  const Vec3 dir = direction.normalized();
  const RayWalk ray(origin, dir);
  const QueryFilter filter{&be, layerMask, hitsTriggers(q), true, origin, nullptr};
  float cut = maxDistance;
  std::vector<std::pair<int, RaycastHit>> found;
  ray.walk(be.broadphase, cut, be.rayStack, [&](const btCollisionObject& o) {
    float t;
    btVector3 n;
    if (!ray.hitObject(o, cut, t, n)) return;
    if (ColliderEntry* e = filter.accept(&o))
      found.push_back({o.getUserIndex(), {origin + dir * t, fromBt(n).normalized(), t, e->collider}});
  });
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.second.distance != b.second.distance ? a.second.distance < b.second.distance : a.first < b.first;
  });
  for (auto& [id, h] : found) out.push_back(h);
  return out;
}

bool PhysicsSystem::linecast(Vec3 start, Vec3 end, RaycastHit& hit, int layerMask, QueryTriggers q) {
  Vec3 d = end - start;
  return raycast(start, d, hit, d.magnitude(), layerMask, q);
}

std::vector<Collider*> PhysicsSystem::overlapSphere(Vec3 center, float radius, int layerMask, QueryTriggers q) {
  std::vector<Collider*> out;
  if (!std::isfinite(radius) || radius < 0) return out;
  syncMoved();
  PhysicsBackend& be = *backend_;
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  Overlaps cb;
  cb.filter = QueryFilter{&be, layerMask, hitsTriggers(q), false, {}, nullptr};
  cb.self = &probe;
  be.dynamics.contactTest(&probe, cb);
  for (ColliderEntry* e : cb.found) out.push_back(e->collider);
  return out;
}

// ---------------------------------------------------------------- character movement

Vec3 PhysicsSystem::moveCharacter(CharacterController& cc, Vec3 d, bool& grounded) {
  grounded = false;
  syncMoved();
  PhysicsBackend& be = *backend_;
  ColliderEntry* e = be.entry(cc.backendId_);
  if (!e) return {};
  const float kSkin = 0.01f;
  const ColliderShape shape = e->placed;
  const float minUp = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDeg2Rad) - 1e-4f;
  btCapsuleShape capsule(shape.radius, std::max(0.0f, shape.height - 2 * shape.radius));
  QueryFilter filter{&be, -1, false, false, {}, &cc.gameObject()};

  struct Hit {
    bool hit = false;
    float travel = 0;  // how far the capsule may go, skin kept
    Vec3 normal;
  };
  auto sweep = [&](Vec3 from, Vec3 delta) {
    Hit h;
    float len = delta.magnitude();
    if (len < 1e-6f) return h;
    btTransform a(btQuaternion::getIdentity(), toBt(from)), b(btQuaternion::getIdentity(), toBt(from + delta));
    SweepHit cb(a.getOrigin(), b.getOrigin(), filter);
    be.dynamics.convexSweepTest(&capsule, a, b, cb, 0);
    if (!cb.hasHit()) {
      h.travel = len;
      return h;
    }
    h.hit = true;
    h.travel = std::max(0.0f, cb.m_closestHitFraction * len - kSkin);
    h.normal = fromBt(cb.m_hitNormalWorld).normalized();
    return h;
  };

  // Pushes the capsule out of anything it already overlaps (spawned or teleported into it).
  auto depenetrate = [&](Vec3 p) {
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    for (int i = 0; i < 4; ++i) {
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(p)));
      Overlaps cb;
      cb.filter = filter;
      cb.self = &probe;
      be.dynamics.contactTest(&probe, cb);
      if (cb.pushes.empty()) break;
      auto deepest =
          *std::max_element(cb.pushes.begin(), cb.pushes.end(), [](auto& a, auto& b) { return a.second < b.second; });
      if (deepest.second < 1e-4f) break;
      p += fromBt(deepest.first).normalized() * (deepest.second + kSkin);
    }
    return p;
  };

  // Moves along `move`, sliding along what it meets. Walkable surfaces are slid along as
  // they are (so a slope is climbed); steeper ones as upright walls.
  auto slide = [&](Vec3 p, Vec3 move, bool wallsUpright) {
    for (int i = 0; i < 5 && move.sqrMagnitude() > 1e-10f; ++i) {
      Hit h = sweep(p, move);
      Vec3 dir = move.normalized();
      p += dir * h.travel;
      if (!h.hit) break;
      Vec3 n = h.normal;
      if (wallsUpright && n.y < minUp) {
        n = Vec3{n.x, 0, n.z}.normalized();
        if (n.sqrMagnitude() < 0.5f) break;
      }
      Vec3 rest = move - dir * h.travel;
      move = rest - n * Vec3::dot(rest, n);
    }
    return p;
  };

  struct Result {
    Vec3 pos;
    bool grounded = false, steepLanding = false;
  };
  Vec3 horizontal{d.x, 0, d.z};
  auto attempt = [&](Vec3 start, float stepUp) {
    Result r;
    Vec3 p = start;
    if (d.y > 0) {
      Hit h = sweep(p, {0, d.y, 0});
      p.y += h.travel;
    }
    float raised = 0;
    if (stepUp > 0) {
      Hit h = sweep(p, {0, stepUp, 0});
      raised = h.travel;
      p.y += raised;
    }
    p = slide(p, horizontal, true);
    // Down: undo the step, then fall as asked.
    float down = raised + std::max(0.0f, -d.y);
    Vec3 fall{0, -down, 0};
    for (int i = 0; i < 4 && fall.sqrMagnitude() > 1e-12f; ++i) {
      Hit h = sweep(p, fall);
      Vec3 dir = fall.normalized();
      p += dir * h.travel;
      if (!h.hit) break;
      if (h.normal.y >= minUp) {
        r.grounded = true;
        break;
      }
      r.steepLanding = true;
      Vec3 rest = fall - dir * h.travel;
      fall = rest - h.normal * Vec3::dot(rest, h.normal);
      if (fall.y > -1e-6f) break;
    }
    if (!r.grounded && d.y <= 0) {
      Hit probe = sweep(p, {0, -(2 * kSkin + 0.02f), 0});
      if (probe.hit && probe.normal.y >= minUp) r.grounded = true;
    }
    r.pos = p;
    return r;
  };

  Vec3 start = depenetrate(shape.center);
  bool wantsStep = horizontal.sqrMagnitude() > 1e-10f && cc.stepOffset > 0;
  Result r = attempt(start, wantsStep ? cc.stepOffset : 0);
  // A step that comes down on something too steep (an edge, a steep slope) is no step:
  // walk at the original height instead.
  if (wantsStep && r.steepLanding) r = attempt(start, 0);
  grounded = r.grounded;

  Vec3 delta = r.pos - shape.center;
  Transform& t = cc.transform();
  t.setPosition(t.position() + delta);
  syncMoved();
  return delta;
}

}  // namespace outpost
