#include "engine/core/World.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "engine/core/FieldTraits.h"

namespace outpost {

// Life-cycle rules, enforced here:
// - Awake runs once, when the object is first active in the hierarchy (at load, at clone, or
//   when it is activated later), for every component of it, enabled or not.
// - OnEnable/OnDisable follow the component's effective state (enabled and object active).
// - Start runs once, before the first Update of that component, when it is enabled and
//   active; components made during a frame start in the next frame.
// - A frame: Start of the components waiting for it, then the Input, UI, Navigation and
//   Physics systems (trigger events are delivered after the physics step), then Start of any
//   made meanwhile, Update of every active enabled behaviour in creation order, coroutines,
//   the Animation systems, LateUpdate, and at the end objects destroyed this frame go away and
//   requested scene loads are carried out. Starting first means a trigger or a button of the
//   first frame after a load meets behaviours that have started (a player placed in a trigger
//   volume enters it in that frame).
// - Frame time is real time times the time scale; every wait, delayed destroy and system
//   counts frame time, so a scale of 0 freezes them.
// - Removing a component, deactivating or destroying an object during the frame is safe:
//   the loops skip what left, and memory is freed only at the end of the frame.

World::World(const TypeRegistry& types, uint64_t seed)
    : types_(types), random_(seed), prefs_(std::make_unique<MemoryPreferences>()), resources_(log_) {
  log_.setFrameSource(&frame_);
}

World::~World() {
  // Systems may hold components; tear the scene down while they still exist.
  clearScene();
  coroutines_.clear();
  systems_.clear();
}

// ---------------------------------------------------------------- objects

GameObject* World::newObject(const std::string& name, GameObject* parent, bool prototype) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, name));
  GameObject* o = obj.get();
  o->storeIndex_ = objects_.size();
  o->prototype_ = prototype || (parent && parent->prototype_);
  objects_.push_back(std::move(obj));
  o->bindHandle(handles_);
  auto t = std::unique_ptr<Component>(new Transform());
  o->transform_ = static_cast<Transform*>(t.get());
  o->components_.push_back(std::move(t));
  o->transform_->object_ = o;
  o->transform_->bindHandle(handles_);
  o->transform_->creationOrder_ = nextCreationOrder();
  o->transform_->awoken_ = true;
  o->parent_ = parent;
  if (parent) parent->children_.push_back(o);
  else if (!o->prototype_) roots_.push_back(o);
  if (!o->prototype_) {
    indexName(*o);
    indexTag(*o);
  }
  return o;
}

GameObject* World::createObject(const std::string& name, GameObject* parent) {
  GameObject* o = newObject(name, parent, false);
  applyActivation(*o);
  return o;
}

GameObject* World::createDormantObject(const std::string& name, GameObject* parent) {
  return newObject(name, parent, false);
}

GameObject* World::createPrototype(const std::string& templateName, const std::string& objectName) {
  GameObject* o = newObject(objectName, nullptr, true);
  o->templateName_ = templateName;
  prototypes_[templateName] = o;
  return o;
}

void World::registerPrototype(const std::string& templateName, GameObject* root) {
  root->templateName_ = templateName;
  prototypes_[templateName] = root;
}

GameObject* World::prototype(const std::string& templateName) const {
  auto it = prototypes_.find(templateName);
  return it == prototypes_.end() ? nullptr : it->second;
}

void World::attachComponent(GameObject& o, Component* c) {
  c->object_ = &o;
  c->bindHandle(handles_);
  c->creationOrder_ = nextCreationOrder();
  if (o.activeInHierarchy_) {
    awaken(*c);
    if (c->enabled_ && !c->destroyed_) sendEnable(*c);
  }
}

GameObject* World::cloneTree(const GameObject& src, GameObject* parent, CloneContext& ctx, bool prototype) {
  GameObject* o = newObject(src.name_, parent, prototype);
  ctx.objects[&src] = o;
  o->activeSelf_ = src.activeSelf_;
  o->layer_ = src.layer_;
  o->static_ = src.static_;
  if (!o->prototype_) unindexTag(*o);
  o->tag_ = src.tag_;
  if (!o->prototype_) indexTag(*o);
  o->transform_->localPosition_ = src.transform_->localPosition_;
  o->transform_->localRotation_ = src.transform_->localRotation_;
  o->transform_->localScale_ = src.transform_->localScale_;
  for (size_t i = 1; i < src.components_.size(); ++i) {
    const Component& sc = *src.components_[i];
    const TypeInfo& t = sc.typeInfo();
    if (!t.create) continue;
    std::unique_ptr<Component> c = t.create();
    c->object_ = o;
    c->enabled_ = sc.enabled_;
    c->bindHandle(handles_);
    c->creationOrder_ = nextCreationOrder();
    o->components_.push_back(std::move(c));
  }
  for (GameObject* child : src.children_) cloneTree(*child, o, ctx, prototype);
  return o;
}

GameObject* World::instantiate(const GameObject& original, GameObject* parent) {
  return instantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* World::instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  return instantiateImpl(original, parent, &position, &rotation);
}

GameObject* World::instantiateImpl(const GameObject& original, GameObject* parent, const Vec3* position,
                                   const Quat* rotation) {
  // Counted before anything is copied: a template that holds a spawner, or a spawner asked
  // for a hundred thousand monsters, meets the limit instead of the frame never ending.
  size_t size = 0;
  std::vector<const GameObject*> pending{&original};
  while (!pending.empty()) {
    const GameObject* g = pending.back();
    pending.pop_back();
    ++size;
    pending.insert(pending.end(), g->children_.begin(), g->children_.end());
  }
  if (size > limits::kMaxCreatedPerFrame - std::min(createdThisFrame_, limits::kMaxCreatedPerFrame))
    throw LimitReached("more than " + std::to_string(limits::kMaxCreatedPerFrame) +
                       " objects created in one frame; '" + original.name_ + "' not copied");
  if (size > limits::kMaxObjects - std::min(objects_.size(), limits::kMaxObjects))
    throw LimitReached("more than " + std::to_string(limits::kMaxObjects) + " objects alive; '" + original.name_ +
                       "' not copied");
  createdThisFrame_ += size;
  CloneContext ctx;
  GameObject* copy = cloneTree(original, parent, ctx, false);
  // Fields are copied once every object of the copy exists, so that references inside the
  // cloned hierarchy map to the copy's own objects.
  for (auto& [src, dst] : ctx.objects) {
    for (size_t i = 1; i < src->components_.size() && i < dst->components_.size(); ++i) {
      const Component& sc = *src->components_[i];
      Component& dc = *dst->components_[i];
      for (const FieldInfo* f : sc.typeInfo().allFields())
        if (f->copy && f->name != "enabled") f->copy(dc, sc, ctx);
    }
  }
  // Placed before it wakes, so that Awake and OnEnable see where it stands.
  if (position) copy->transform_->setPosition(*position);
  if (rotation) copy->transform_->setRotation(*rotation);
  noteMoved(copy);
  applyActivation(*copy);
  return copy;
}

void World::destroy(GameObject* o, float delay) {
  if (!o || o->destroyPending_) return;
  if (delay > 0) {
    delayedDestroy_.push_back({Ref<GameObject>(o), delay});
    return;
  }
  o->destroyPending_ = true;
  pendingDestroy_.push_back(Ref<GameObject>(o));
}

void World::destroyImmediate(GameObject* o) {
  if (o) destroyNow(*o);
}

static void collectSubtree(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (GameObject* c : o.children()) collectSubtree(*c, out);
}

void World::destroyNow(GameObject& root, bool teardown) {
  std::vector<GameObject*> all;
  collectSubtree(root, all);
  std::vector<Ref<GameObject>> refs(all.begin(), all.end());
  for (auto& r : refs) {
    GameObject* o = r.get();
    if (!o) continue;
    o->destroyPending_ = true;
    o->activeInHierarchy_ = false;
    for (auto& c : o->components_) {
      if (c->enableState_) sendDisable(*c);
      stopCoroutines(*c);
    }
  }
  for (auto& r : refs) {
    GameObject* o = r.get();
    if (!o) continue;
    for (auto& c : o->components_) {
      if (c->awoken_ && !c->destroyed_) {
        c->destroyed_ = true;
        Component* raw = c.get();
        guarded(raw, "OnDestroy", [raw] { raw->OnDestroy(); });
      }
      c->destroyed_ = true;
    }
  }
  // A hook above may already have destroyed part of the tree.
  GameObject* r0 = refs.front().get();
  if (!r0) return;
  if (!teardown || r0->parent_) unlinkFromParent(*r0);
  for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
    GameObject* o = it->get();
    if (!o) continue;
    for (auto& c : o->components_) {
      if (c->updateSlot_ >= 0) updateList_[c->updateSlot_] = nullptr;
      if (c->lateSlot_ >= 0) lateList_[c->lateSlot_] = nullptr;
      c->updateSlot_ = c->lateSlot_ = -1;
      c->releaseHandle();
    }
    if (!o->prototype_) {
      if (!teardown) {
        unindexName(*o);
        unindexTag(*o);
      }
    } else if (!o->templateName_.empty()) {
      auto p = prototypes_.find(o->templateName_);
      if (p != prototypes_.end() && p->second == o) prototypes_.erase(p);
    }
    if (o->movedFlag_) moved_[o->movedSlot_] = nullptr;
    o->movedFlag_ = false;
    o->releaseHandle();
    size_t idx = o->storeIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
    if (idx + 1 != objects_.size()) {
      objects_[idx] = std::move(objects_.back());
      objects_[idx]->storeIndex_ = idx;
    }
    objects_.pop_back();
    o->children_.clear();
    owned.reset();
  }
}

void World::unlinkFromParent(GameObject& o) {
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  list.erase(std::remove(list.begin(), list.end(), &o), list.end());
  o.parent_ = nullptr;
}

void World::reparent(GameObject& o, GameObject* newParent) {
  if (newParent == o.parent_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == &o) throw std::logic_error("cannot parent an object under itself");
  bool wasRoot = !o.parent_;
  unlinkFromParent(o);
  (void)wasRoot;
  o.parent_ = newParent;
  o.transform().changed();
  if (newParent) newParent->children_.push_back(&o);
  else if (!o.prototype_) roots_.push_back(&o);
  applyActivation(o);
}

void World::clearScene() {
  // Every object goes, so each is destroyed without unlinking it from the lists that are
  // dropped whole below: one entry at a time would cost the square of the scene's size.
  // Hooks run as for any destroy; objects they create meanwhile go in the next pass.
  for (int pass = 0; pass < 8 && !objects_.empty(); ++pass) {
    std::vector<Ref<GameObject>> all;
    for (auto& o : objects_)
      if (!o->parent_) all.push_back(o.get());
    for (auto& r : all)
      if (GameObject* o = r.get()) destroyNow(*o, true);
  }
  // What hooks kept creating past the last pass stays, and is indexed again.
  roots_.clear();
  byName_.clear();
  byTag_.clear();
  for (auto& o : objects_) {
    o->movedFlag_ = false;
    if (o->prototype_) continue;
    if (!o->parent_) roots_.push_back(o.get());
    indexName(*o);
    indexTag(*o);
  }
  prototypes_.clear();
  pendingDestroy_.clear();
  delayedDestroy_.clear();
  pendingRemoval_.clear();
  pendingStart_.clear();
  updateList_.clear();
  lateList_.clear();
  coroutines_.clear();
  moved_.clear();
  failedHooksWithoutComponent_.clear();
}

void World::notifySceneUnloading() {
  for (auto& s : systems_) s->sceneUnloading();
}

void World::finishSceneLoad(const Json& settings) {
  for (auto& s : systems_) s->sceneBuilt(settings);
  std::vector<GameObject*> rootsCopy = roots_;
  for (GameObject* r : rootsCopy) applyActivation(*r);
}

// ---------------------------------------------------------------- activation

void World::awaken(Component& c) {
  if (c.awoken_ || c.destroyed_) return;
  c.awoken_ = true;
  guarded(&c, "Awake", [&c] { c.Awake(); });
}

void World::applyActivation(GameObject& o) {
  bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : !o.prototype_;
  activateTree(o, parentActive);
}

void World::activateTree(GameObject& o, bool parentActive) {
  bool now = parentActive && o.activeSelf_ && !o.prototype_ && !o.destroyPending_;
  if (now == o.activeInHierarchy_) {
    // Unchanged here means unchanged below, except for objects never yet visited (a fresh
    // subtree whose root was already inactive): nothing to do for those either.
    return;
  }
  Ref<GameObject> self(&o);
  o.activeInHierarchy_ = now;
  std::vector<Ref<Component>> comps;
  for (auto& c : o.components_) comps.emplace_back(c.get());
  if (now) {
    o.everActive_ = true;
    for (auto& r : comps)
      if (Component* c = r.get()) awaken(*c);
    for (auto& r : comps) {
      Component* c = r.get();
      if (c && c->enabled_ && !c->destroyed_ && self && o.activeInHierarchy_) sendEnable(*c);
    }
  } else {
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      if (c->enableState_) sendDisable(*c);
      stopCoroutines(*c);
    }
  }
  if (!self) return;
  std::vector<Ref<GameObject>> kids(o.children_.begin(), o.children_.end());
  for (auto& k : kids) {
    GameObject* child = k.get();
    if (child && self && child->parent_ == &o) activateTree(*child, o.activeInHierarchy_);
  }
}

void World::sendEnable(Component& c) {
  if (c.enableState_ || c.destroyed_ || c.object_->prototype_) return;
  c.enableState_ = true;
  const TypeInfo& t = c.typeInfo();
  auto addTo = [](std::vector<Component*>& list, int& slot, Component& comp, bool& dirty) {
    if (slot >= 0) return;
    if (!list.empty()) {
      Component* last = nullptr;
      for (auto it = list.rbegin(); it != list.rend() && !last; ++it) last = *it;
      if (last && last->creationOrder_ > comp.creationOrder_) dirty = true;
    }
    slot = static_cast<int>(list.size());
    list.push_back(&comp);
  };
  if (t.hasUpdate) addTo(updateList_, c.updateSlot_, c, updateListDirty_);
  if (t.hasLateUpdate) addTo(lateList_, c.lateSlot_, c, updateListDirty_);
  if (!c.started_) {
    if (t.hasStart) pendingStart_.emplace_back(&c);
    else c.started_ = true;
  }
  guarded(&c, "OnEnable", [&c] { c.OnEnable(); });
}

void World::sendDisable(Component& c) {
  if (!c.enableState_) return;
  c.enableState_ = false;
  if (c.updateSlot_ >= 0) updateList_[c.updateSlot_] = nullptr;
  if (c.lateSlot_ >= 0) lateList_[c.lateSlot_] = nullptr;
  c.updateSlot_ = c.lateSlot_ = -1;
  guarded(&c, "OnDisable", [&c] { c.OnDisable(); });
}

void World::componentRemoved(Component& c) {
  if (&c == c.object_->transform_ || c.destroyed_) return;
  if (c.enableState_) sendDisable(c);
  stopCoroutines(c);
  c.destroyed_ = true;
  pendingRemoval_.emplace_back(&c);
}

// ---------------------------------------------------------------- indexes and find

void World::indexName(GameObject& o) { byName_[o.name_].push_back(&o); }
void World::unindexName(GameObject& o) {
  auto it = byName_.find(o.name_);
  if (it == byName_.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), &o), v.end());
  if (v.empty()) byName_.erase(it);
}
void World::indexTag(GameObject& o) { byTag_[o.tag_].push_back(&o); }
void World::unindexTag(GameObject& o) {
  auto it = byTag_.find(o.tag_);
  if (it == byTag_.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), &o), v.end());
  if (v.empty()) byTag_.erase(it);
}

bool World::pathMatches(const GameObject& o, const std::vector<std::string>& parts, bool anchored) const {
  const GameObject* cur = &o;
  for (size_t k = parts.size(); k-- > 0;) {
    if (!cur || cur->name_ != parts[k]) return false;
    cur = cur->parent_;
  }
  return !anchored || cur == nullptr;
}

std::vector<GameObject*> World::findAll(const std::string& nameOrPath) const {
  std::vector<GameObject*> out;
  if (nameOrPath.find('/') == std::string::npos) {
    auto it = byName_.find(nameOrPath);
    if (it != byName_.end())
      for (GameObject* o : it->second)
        if (o->activeInHierarchy_) out.push_back(o);
    return out;
  }
  bool anchored = nameOrPath[0] == '/';
  auto parts = splitPath(nameOrPath);
  if (parts.empty()) return out;
  auto it = byName_.find(parts.back());
  if (it == byName_.end()) return out;
  for (GameObject* o : it->second)
    if (o->activeInHierarchy_ && pathMatches(*o, parts, anchored)) out.push_back(o);
  return out;
}

GameObject* World::find(const std::string& nameOrPath) const {
  if (nameOrPath.find('/') == std::string::npos) {
    auto it = byName_.find(nameOrPath);
    if (it == byName_.end()) return nullptr;
    for (GameObject* o : it->second)
      if (o->activeInHierarchy_) return o;
    return nullptr;
  }
  auto all = findAll(nameOrPath);
  return all.empty() ? nullptr : all.front();
}

GameObject* World::findWithTag(const std::string& tag) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return nullptr;
  for (GameObject* o : it->second)
    if (o->activeInHierarchy_) return o;
  return nullptr;
}

std::vector<GameObject*> World::findGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return out;
  for (GameObject* o : it->second)
    if (o->activeInHierarchy_) out.push_back(o);
  return out;
}

GameObject* World::findPath(const std::string& absolutePath) const {
  auto parts = splitPath(absolutePath);
  if (parts.empty()) return nullptr;
  // The first segment is a root object; roots are few compared with the scene, and the
  // name index narrows them.
  GameObject* cur = nullptr;
  {
    const std::string& seg = parts[0];
    for (GameObject* r : roots_)
      if (r->name_ == seg) { cur = r; break; }
    // "Name[k]" as below the root: the index is digits only ("Row[x]" names nothing).
    size_t open = seg.rfind('[');
    if (!cur && seg.size() > 3 && seg.back() == ']' && open != std::string::npos && open > 0 &&
        open + 2 < seg.size() &&
        std::all_of(seg.begin() + open + 1, seg.end() - 1, [](unsigned char ch) { return std::isdigit(ch); }) &&
        seg.size() - open - 2 < 9) {
      std::string base = seg.substr(0, open);
      int k = std::stoi(seg.substr(open + 1)), seen = 0;
      for (GameObject* r : roots_)
        if (r->name_ == base && seen++ == k) { cur = r; break; }
    }
  }
  for (size_t i = 1; cur && i < parts.size(); ++i) cur = findChildSegment(*cur, parts[i]);
  return cur;
}

std::vector<GameObject*> World::allObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->prototype_) out.push_back(o.get());
  std::sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) {
    return a->transform_->creationOrder_ < b->transform_->creationOrder_;
  });
  return out;
}

// ---------------------------------------------------------------- the frame

void World::runPhase(FramePhase p, float dt) {
  for (WorldSystem* s : phaseSystems_[static_cast<int>(p)]) s->frame(p, dt);
}

void World::step(float realDt) {
  if (realDt < 0) realDt = 0;
  ++frame_;
  createdThisFrame_ = 0;
  inFrame_ = true;
  unscaledDeltaTime_ = realDt;
  deltaTime_ = realDt * timeScale_;
  unscaledTime_ += realDt;
  time_ += deltaTime_;
  float dt = deltaTime_;

  runStarts();
  runPhase(FramePhase::Input, dt);
  runPhase(FramePhase::UI, dt);
  runPhase(FramePhase::Navigation, dt);
  runPhase(FramePhase::Physics, dt);
  runStarts();
  runUpdates(false);
  runCoroutines(dt);
  runPhase(FramePhase::Animation, dt);
  runUpdates(true);
  endOfFrame(dt);
  runPhase(FramePhase::EndOfFrame, dt);
  inFrame_ = false;

  if (!pendingScene_.empty()) {
    std::string req = std::move(pendingScene_);
    pendingScene_.clear();
    if (sceneHandler_) sceneHandler_(req);
    else log_.error("scene load requested but no scene loader is installed: " + req);
  }
}

void World::runStarts() {
  size_t n = pendingStart_.size();
  std::vector<Ref<Component>> later;
  for (size_t i = 0; i < n; ++i) {
    Component* c = pendingStart_[i].get();
    if (!c || c->started_) continue;
    if (c->isActiveAndEnabled() && c->enableState_) {
      c->started_ = true;
      guarded(c, "Start", [c] { c->Start(); });
    } else {
      later.push_back(pendingStart_[i]);
    }
  }
  // Components enabled during the Start calls wait for the next frame.
  for (size_t i = n; i < pendingStart_.size(); ++i) later.push_back(pendingStart_[i]);
  pendingStart_ = std::move(later);
}

void World::runUpdates(bool late) {
  auto& list = late ? lateList_ : updateList_;
  if (updateListDirty_ && !late) {
    // Re-enabled old components went to the end; put the lists back in creation order.
    for (auto* l : {&updateList_, &lateList_}) {
      l->erase(std::remove(l->begin(), l->end(), nullptr), l->end());
      std::stable_sort(l->begin(), l->end(), [](Component* a, Component* b) { return a->creationOrder_ < b->creationOrder_; });
    }
    for (size_t i = 0; i < updateList_.size(); ++i) updateList_[i]->updateSlot_ = static_cast<int>(i);
    for (size_t i = 0; i < lateList_.size(); ++i) lateList_[i]->lateSlot_ = static_cast<int>(i);
    updateListDirty_ = false;
  }
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || !c->started_) continue;
    if (late) guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
    else guarded(c, "Update", [c] { c->Update(); });
  }
}

void World::addCoroutine(Component& owner, Coroutine co) {
  owner.hasCoroutines_ = true;
  auto r = std::make_unique<Running>(Running{Ref<Component>(&owner), std::move(co), frame_, 0});
  Running* raw = r.get();
  coroutines_.push_back(std::move(r));
  guarded(&owner, "coroutine", [raw] { raw->co.resume(); });
}

void World::stopCoroutines(Component& owner) {
  if (!owner.hasCoroutines_) return;
  for (auto& r : coroutines_)
    if (r->owner.get() == &owner) r->owner = nullptr;
}

void World::runCoroutines(float dt) {
  size_t n = coroutines_.size();
  for (size_t i = 0; i < n; ++i) {
    Running* r = coroutines_[i].get();
    Component* owner = r->owner.get();
    if (!owner || r->co.done() || r->startedFrame == frame_) continue;
    auto& p = r->co.promise();
    bool resume = false;
    if (p.waitFrame) {
      resume = true;
    } else {
      r->waited += dt;
      resume = r->waited >= p.waitSeconds - 1e-6f;
    }
    if (!resume) continue;
    r->waited = 0;
    try {
      r->co.resume();
    } catch (const std::exception& e) {
      reportHookError(owner, "coroutine", e.what());
      r->owner = nullptr;
    }
  }
  coroutines_.erase(std::remove_if(coroutines_.begin(), coroutines_.end(),
                                   [](const std::unique_ptr<Running>& r) { return !r->owner || r->co.done(); }),
                    coroutines_.end());
}

void World::endOfFrame(float dt) {
  // Delayed destroys count frame time.
  if (!delayedDestroy_.empty()) {
    std::vector<Delayed> keep;
    for (auto& d : delayedDestroy_) {
      GameObject* o = d.object.get();
      if (!o) continue;
      d.remaining -= dt;
      if (d.remaining <= 0) destroy(o);
      else keep.push_back(d);
    }
    delayedDestroy_ = std::move(keep);
  }
  // Destroying may queue more (OnDestroy hooks); loop until quiet.
  while (!pendingDestroy_.empty() || !pendingRemoval_.empty()) {
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& r : objs)
      if (GameObject* o = r.get()) destroyNow(*o);
    auto comps = std::move(pendingRemoval_);
    pendingRemoval_.clear();
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      GameObject& o = *c->object_;
      if (c->awoken_) guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
      if (c->updateSlot_ >= 0) updateList_[c->updateSlot_] = nullptr;
      if (c->lateSlot_ >= 0) lateList_[c->lateSlot_] = nullptr;
      c->releaseHandle();
      auto& v = o.components_;
      v.erase(std::remove_if(v.begin(), v.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
              v.end());
    }
  }
  // Compact the update lists when many entries left.
  auto compact = [](std::vector<Component*>& l, bool late) {
    size_t nulls = std::count(l.begin(), l.end(), nullptr);
    if (nulls < 64 && nulls * 4 < l.size()) return;
    l.erase(std::remove(l.begin(), l.end(), nullptr), l.end());
    for (size_t i = 0; i < l.size(); ++i) (late ? l[i]->lateSlot_ : l[i]->updateSlot_) = static_cast<int>(i);
  };
  compact(updateList_, false);
  compact(lateList_, true);
}

// ---------------------------------------------------------------- misc

void World::openURL(const std::string& url) {
  urls_.push_back(url);
  log_.info("open link: " + url);
}

Json World::invoke(GameObject& target, const std::string& typeDotOp, const std::vector<Json>& args) {
  size_t dot = typeDotOp.find('.');
  if (dot == std::string::npos) throw FieldError("'" + typeDotOp + "' is not Type.operation");
  std::string type = typeDotOp.substr(0, dot), op = typeDotOp.substr(dot + 1);
  // The one operation of an object itself, so that a button can show or hide a panel.
  if (type == "GameObject") {
    if (op != "SetActive") throw FieldError("GameObject has no operation " + op);
    if (args.size() != 1) throw FieldError("GameObject.SetActive takes another number of arguments");
    target.setActive(ArgTraits<bool>::from(args[0]));
    return Json();
  }
  Component* c = target.getComponent(type);
  if (!c) throw FieldError(target.path() + " has no " + type);
  const OpInfo* info = c->typeInfo().findOp(op, args.size());
  if (!info) {
    if (c->typeInfo().hasOp(op)) throw FieldError(type + "." + op + " takes another number of arguments");
    throw FieldError(type + " has no operation " + op);
  }
  return info->call(*c, args);
}

void World::reportLimit(const std::string& what) {
  // One line a frame at most, however many behaviours run into the limit.
  if (limitReportedFrame_ == frame_ + 1) return;
  limitReportedFrame_ = frame_ + 1;
  log_.error("limit reached: " + what);
}

void World::reportHookError(Component* c, const char* hook, const std::string& what) {
  // The record of what was reported lives on the component, so it goes with it: monsters that come
  // and go with a failing hook do not grow the World.
  auto& reported = c ? c->failedHooks_ : failedHooksWithoutComponent_;
  if (std::find(reported.begin(), reported.end(), hook) != reported.end()) return;
  reported.emplace_back(hook);
  std::string where = c && c->object_ ? c->object_->path() : "?";
  std::string type = c ? c->typeInfo().name : "?";
  log_.error(std::string(hook) + " of " + type + " on " + where + " failed: " + what);
}

void World::noteMoved(GameObject* o) {
  if (o->movedFlag_ || o->prototype_) return;
  o->movedFlag_ = true;
  o->movedSlot_ = moved_.size();
  moved_.push_back(o);
}

void World::takeMoved(std::vector<GameObject*>& out) {
  out.clear();
  for (GameObject* o : moved_)
    if (o) {  // null: destroyed since it moved
      o->movedFlag_ = false;
      out.push_back(o);
    }
  moved_.clear();
}

}  // namespace outpost
