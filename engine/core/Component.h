#pragma once
// Component: a piece of an object. Behaviour: a component of game logic. Both have the
// hooks of the frame; the rules of when each runs are written in World.cpp, where they
// are enforced.
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace outpost {

class Collider;
class Coroutine;

class Component : public EngineObject {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  // The object's name, so that game code reads like the design ("name" of a behaviour).
  const std::string& name() const;

  template <class T>
  T* getComponent() const;

  virtual const TypeInfo& typeInfo() const = 0;

  // Hooks. Default: nothing.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  // Starts a coroutine owned by this component; it runs to its first wait now and resumes
  // after the Update pass of later frames. It stops when this component is destroyed or
  // its object is deactivated.
  void startCoroutine(Coroutine co);
  void stopAllCoroutines();

  static void reflect(TypeBuilder<Component>& b);
  static const TypeInfo& staticType();

 private:
  friend class World;
  friend class GameObject;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;   // OnDestroy ran or removal is pending
  bool enableState_ = false; // OnEnable delivered and no OnDisable since
  bool hasCoroutines_ = false; // ever started one: only those need looking for when stopped
  int updateSlot_ = -1;      // index in the World's update list
  std::vector<std::string> failedHooks_;  // hooks whose failure was logged (once each); dies with the component
  int lateSlot_ = -1;
  uint64_t creationOrder_ = 0;
};

// Base of the game's logic components.
class Behaviour : public Component {
 public:
  static void reflect(TypeBuilder<Behaviour>&) {}
  static const TypeInfo& staticType();
  const TypeInfo& typeInfo() const override { return staticType(); }
};

// Declares the reflection entry points of a component class. Put it first in the class body;
// define `static void reflect(TypeBuilder<T>&)` next to the class.
#define OUTPOST_COMPONENT(T, BASE)                                                       \
 public:                                                                                \
  using Super = BASE;                                                                   \
  static const ::outpost::TypeInfo& staticType() {                                      \
    static const ::outpost::TypeInfo info = ::outpost::TypeInfo::make<T>(#T);           \
    return info;                                                                        \
  }                                                                                     \
  const ::outpost::TypeInfo& typeInfo() const override { return staticType(); }         \
  static void reflect(::outpost::TypeBuilder<T>& b);                                    \
                                                                                        \
 private:

template <class T>
TypeInfo TypeInfo::make(const char* name) {
  TypeInfo info;
  info.name = name;
  info.base = &T::Super::staticType();
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  info.hasStart = !std::is_same_v<decltype(&T::Start), void (Component::*)()>;
  info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  info.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  TypeBuilder<T> b(info);
  T::reflect(b);
  return info;
}

}  // namespace outpost
