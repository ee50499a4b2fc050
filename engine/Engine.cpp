#include "engine/Engine.h"

#include "engine/prefs/SqlitePreferences.h"

namespace outpost {

void registerCoreTypes(TypeRegistry& r) { r.add<Transform>(); }

void registerEngineTypes(TypeRegistry& r) {
  registerCoreTypes(r);
  registerPhysicsTypes(r);
  registerNavTypes(r);
  registerPresentTypes(r);
  registerUiTypes(r);
}

void installEngine(World& w, const EngineOptions& options) {
  w.log().setEcho(options.echoLog);
  w.resources().setRoot(options.contentRoot);
  if (!options.prefsFile.empty()) w.setPreferences(SqlitePreferences::open(options.prefsFile, w.log()));
  installInput(w);
  installUi(w);
  installNav(w);
  installPhysics(w);
  installPresent(w);
  installScenes(w);
}

}  // namespace outpost
