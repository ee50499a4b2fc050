/*
 * Keeps a node's own data and its World in step: a changed name, tag or active flag is stored
 * here, and the World then updates its indexes or the activation state. Setting an equal value
 * returns before the World is involved. Component lookups scan in list order, so the first match
 * wins.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace outpost {

GameObject::GameObject(World& w, std::string name) : world_(&w), name_(std::move(name)) {}
GameObject::~GameObject() = default;

void GameObject::setName(const std::string& n) {
  if (n == name_) return;
  // Prototypes stay out of the indexes: they are never found, and are not unindexed when
  // destroyed.
  if (prototype_) { name_ = n; return; }
  // The order matters: unindexName sees the object under its old name, indexName under the new
  // one.
  world_->unindexName(*this);
  name_ = n;
  world_->indexName(*this);
}

void GameObject::setTag(const std::string& t) {
  if (t == tag_) return;
  if (prototype_) { tag_ = t; return; }
  world_->unindexTag(*this);
  tag_ = t;
  world_->indexTag(*this);
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  world_->applyActivation(*this);
}

std::string GameObject::path() const {
  std::string seg = name_;
  const std::vector<GameObject*>& siblings = parent_ ? parent_->children_ : world_->roots();
  int index = 0, same = 0;
  for (GameObject* s : siblings) {
    if (s->name_ != name_) continue;
    if (s == this) index = same;
    ++same;
  }
  // The first of same-named siblings gets no suffix: three children of /A named Box give /A/Box,
  // /A/Box[1] and /A/Box[2].
  if (same > 1 && index > 0) seg += "[" + std::to_string(index) + "]";
  return (parent_ ? parent_->path() : std::string()) + "/" + seg;
}

Component* GameObject::getComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (c->typeInfo().isA(type)) return c.get();
  return nullptr;
}

Component* GameObject::getComponent(const std::string& typeName) const {
  for (auto& c : components_)
    for (const TypeInfo* t = &c->typeInfo(); t; t = t->base)
      if (t->name == typeName) return c.get();
  return nullptr;
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
  // Taken before the move empties c; the object already owns the component when attachComponent
  // runs.
  Component* raw = c.get();
  components_.push_back(std::move(c));
  world_->attachComponent(*this, raw);
  return raw;
}

void GameObject::removeComponent(Component* c) { world_->componentRemoved(*c); }

}  // namespace outpost
