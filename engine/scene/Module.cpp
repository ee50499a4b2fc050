/*
 * Adds a SceneLoader to the World and routes its scene requests and the resource store's template
 * look-ups to it.
 */
#include "engine/Engine.h"
#include "engine/scene/SceneLoader.h"

namespace outpost {

void installScenes(World& w) {
  SceneLoader* loader = w.addSystem(std::make_unique<SceneLoader>(w), {});
  w.setSceneRequestHandler([loader](const std::string& request) { loader->load(request); });
  w.resources().setTemplateLoader([loader](const std::string& path) { return loader->loadTemplate(path); });
}

}  // namespace outpost
