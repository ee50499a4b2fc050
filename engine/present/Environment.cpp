/*
 * Lists each enabled Environment in the RenderRegistry and takes the front of that list as the one
 * in effect.
 */
#include "engine/present/Environment.h"

#include "engine/present/RenderRegistry.h"

namespace outpost {

void Environment::reflect(TypeBuilder<Environment>& b) {
  b.field("skyColor", &Environment::skyColor)
      .field("ambient", &Environment::ambient)
      .field("fog", &Environment::fog)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd);
}

void Environment::OnEnable() {
  if (auto* r = world().system<RenderRegistry>()) r->add(this);
}
void Environment::OnDisable() {
  if (auto* r = world().system<RenderRegistry>()) r->remove(this);
}
// Removes the pointer on destruction too, so the registry does not keep a dead component.
void Environment::OnDestroy() { OnDisable(); }

Environment* Environment::current(World& w) {
  auto* r = w.system<RenderRegistry>();
  // Both tests come before front(), which is undefined on an empty list.
  return r && !r->environments().empty() ? r->environments().front() : nullptr;
}

}  // namespace outpost
