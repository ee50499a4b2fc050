#include "engine/console/ConsoleLayers.h"

namespace outpost::layers {

namespace {
std::string notBuilt(const char* area) { return std::string("the ") + area + " layer is not built yet"; }
}  // namespace

bool loadScene(World&, const std::string&, std::string&, std::string& error) {
  error = notBuilt("scene");
  return false;
}

bool touch(World&, int, const std::string&, Vec2, std::string& error) {
  error = notBuilt("input");
  return false;
}

bool axis(World&, const std::string&, float, std::string& error) {
  error = notBuilt("input");
  return false;
}

std::string pointer(World&, const std::string&, GameObject&) { return notBuilt("ui"); }

std::vector<std::string> playedNames(Component&) { return {}; }
Json currentClip(Component&) { return Json(); }
std::vector<std::string> oneShotNames(Component&) { return {}; }

}  // namespace outpost::layers
