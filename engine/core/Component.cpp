/*
 * Carries the parts of a component that need the full GameObject and World types. Accessors go
 * through the owning object, so object_ must be set before they are used, and coroutines are
 * handed to the World together with their owner.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/World.h"

namespace outpost {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
const std::string& Component::name() const { return object_->name(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is already stored here, so a component on an inactive object or a prototype keeps the
  // new value without a hook being sent.
  if (destroyed_ || !object_->activeInHierarchy() || object_->isPrototype()) return;
  if (on) world().sendEnable(*this);
  else world().sendDisable(*this);
}

void Component::startCoroutine(Coroutine co) { world().addCoroutine(*this, std::move(co)); }
void Component::stopAllCoroutines() { world().stopCoroutines(*this); }

void Component::reflect(TypeBuilder<Component>& b) {
  b.property("enabled", &Component::enabled, &Component::setEnabled);
}

const TypeInfo& Component::staticType() {
  // Built by hand because TypeInfo::make needs a Super, which this root class lacks.
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Component";
    TypeBuilder<Component> b(t);
    Component::reflect(b);
    return t;
  }();
  return info;
}

const TypeInfo& Behaviour::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Behaviour";
    t.base = &Component::staticType();
    return t;
  }();
  return info;
}

}  // namespace outpost
