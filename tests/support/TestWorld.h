#pragma once
// A World with every engine system installed, preferences in memory, content from the
// repository (or a fixture folder), for tests that drive frames by hand.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/GameTypes.h"

namespace outpost::test {

inline std::string sourcePath(const std::string& rel) { return std::string(OUTPOST_SOURCE_DIR) + "/" + rel; }

inline std::unique_ptr<World> makeWorld(const std::string& contentRoot = sourcePath("content"), uint64_t seed = 1) {
  auto w = std::make_unique<World>(productTypes(), seed);
  EngineOptions o;
  o.contentRoot = contentRoot;
  installEngine(*w, o);
  return w;
}

// Runs n frames of dt seconds.
inline void steps(World& w, int n, float dt = 1.0f / 60) {
  for (int i = 0; i < n; ++i) w.step(dt);
}

}  // namespace outpost::test
