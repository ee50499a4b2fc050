#pragma once
// Reaching a component on a referenced object. A missing object or component throws
// MissingReference, which the frame loop logs once, the same as an empty Ref.
#include <string>

#include "engine/core/Core.h"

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

}  // namespace outpost
