#pragma once
// What every harness shares: a World of the product, built the way the tests build theirs.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/GameTypes.h"

namespace outpost::fuzz {

inline std::string sourcePath(const std::string& rel) { return std::string(OUTPOST_SOURCE_DIR) + "/" + rel; }

inline std::unique_ptr<World> makeWorld(const std::string& contentRoot) {
  auto w = std::make_unique<World>(productTypes(), 1);
  EngineOptions o;
  o.contentRoot = contentRoot;
  installEngine(*w, o);
  return w;
}

}  // namespace outpost::fuzz
