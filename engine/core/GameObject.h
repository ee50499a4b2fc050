#pragma once
// GameObject: a named node of the scene with a tag, a layer (0-31), an active flag, a parent,
// ordered children, a Transform and its components in order. Created, cloned and destroyed
// through its World only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform.h"

namespace outpost {

class GameObject final : public EngineObject {
 public:
  ~GameObject() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void setName(const std::string& n);
  const std::string& tag() const { return tag_; }
  void setTag(const std::string& t);
  bool compareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l & 31; }
  bool isStatic() const { return static_; }
  void setStatic(bool s) { static_ = s; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  Transform& transform() const { return *transform_; }
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Absolute path from the scene root, "Name[k]" for the k-th of same-named siblings.
  std::string path() const;
  // True for a prototype kept outside the scene (a template); never awake, never found.
  bool isPrototype() const { return prototype_; }
  const std::string& templateName() const { return templateName_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  Component* getComponent(const TypeInfo& type) const;
  Component* getComponent(const std::string& typeName) const;

  // Adds a component: Awake (and OnEnable) at once when the object is active; Start before
  // its first Update, in the next frame.
  template <class T>
  T* addComponent() {
    return static_cast<T*>(addComponent(std::unique_ptr<Component>(new T())));
  }
  Component* addComponent(std::unique_ptr<Component> c);
  // Removes a component at the end of the frame (it stops getting hooks at once).
  void removeComponent(Component* c);

  // Watchers of the world pose (a registered collider, a built body): a move of a watched
  // object, its own or an ancestor's, puts it on the World's moved list.
  void watchPose() { ++poseWatchers_; }
  void unwatchPose() { --poseWatchers_; }

 private:
  friend class World;
  friend class Transform;
  explicit GameObject(World& w, std::string name);

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool static_ = false;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool everActive_ = false;
  bool prototype_ = false;
  bool destroyPending_ = false;
  bool movedFlag_ = false;
  size_t movedSlot_ = 0;  // its place in World::moved_ while movedFlag_ is set
  uint32_t poseWatchers_ = 0;
  std::string templateName_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  size_t storeIndex_ = 0;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (GameObject* c : children_)
    if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace outpost
