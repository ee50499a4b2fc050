// Any bytes as a scene file: the loader either refuses them with an error or builds a scene
// that then runs a few frames. Either way nothing may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace outpost;
  // The repository's content, so that includes and resource templates of the seeds resolve.
  auto world = fuzz::makeWorld(fuzz::sourcePath("content"));
  auto& loader = world->require<SceneLoader>();
  SceneResult r = loader.loadFromString(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  if (r.ok) {
    for (int i = 0; i < 3; ++i) world->step(1.0f / 60);
    // A reload goes through the same checks again on a World that already runs the scene.
    loader.reload();
    world->step(1.0f / 60);
  } else if (r.error.empty()) {
    __builtin_trap();  // a refusal must say why
  }
  return 0;
}
