#pragma once
// Reaching a component on a referenced object. A missing object or component throws
// MissingReference, which the frame loop logs once, the same as an empty Ref.
#include <string>

#include "engine/core/Core.h"
#include "net/NetworkView.h"

namespace outpost {

template <class T>
T& componentOn(GameObject* o, const char* what) {
  if (!o) throw MissingReference(std::string(what) + " is empty");
  T* c = o->getComponent<T>();
  if (!c) throw MissingReference(o->path() + " has no " + T::staticType().name);
  return *c;
}

template <class T>
T& componentOn(const Ref<GameObject>& o, const char* what) {
  return componentOn<T>(o.get(), what);
}

// This device owns the object's copy: its network view is this device's player's. An object
// without a network view is its device's own.
inline bool ownedByThisDevice(const GameObject& o) {
  const auto* v = o.getComponent<net::NetworkView>();
  return !v || v->isMine();
}

}  // namespace outpost
