/*
 * Applies one fog state to the scene's Environments and check mark, and stores it inverted as a
 * preference.
 */
#include "game/frontend/FogToggle.h"

#include "engine/present/Environment.h"

namespace outpost {

namespace {
constexpr const char* kFogOff = "Fog_off";
}

void FogToggle::reflect(TypeBuilder<FogToggle>& b) {
  b.field("checkmark", &FogToggle::checkmark);
  b.op("Toggle", &FogToggle::Toggle);
}

bool FogToggle::fogOn() const {
  const Environment* env = Environment::current(world());
  return !env || env->fog;
}

void FogToggle::apply(bool on) {
  for (Environment* env : world().findObjectsOfType<Environment>(true)) env->fog = on;
  if (checkmark) checkmark->setActive(on);
}

void FogToggle::Start() {
  // Only a stored 1 changes the fog; otherwise just the check mark is matched to the scene.
  if (world().prefs().getInt(kFogOff) == 1) apply(false);
  else if (checkmark) checkmark->setActive(fogOn());
}

void FogToggle::Toggle() {
  const bool on = !fogOn();
  apply(on);
  // Turning fog on stores 0, off stores 1.
  world().prefs().setInt(kFogOff, on ? 0 : 1);
}

}  // namespace outpost
