#pragma once
// The arena as the benchmarks use it: a World of the product's types on the repository's
// content, its spawners held back so that the number of monsters stays what the bench places.
#include <cmath>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/monsters/EnemuCreate.h"

namespace outpost::bench {

inline std::unique_ptr<World> arenaWithoutSpawners(uint64_t seed) {
  auto world = std::make_unique<World>(productTypes(), seed);
  EngineOptions o;
  o.contentRoot = std::string(OUTPOST_SOURCE_DIR) + "/content";
  installEngine(*world, o);
  if (!world->require<SceneLoader>().load("arena").ok) return nullptr;
  for (auto* s : world->findObjectsOfType<EnemuCreate>()) s->gameObject().setActive(false);
  return world;
}

// Monster i of n on a ring around `centre`, its radius from `rMin` to `rMin + rSpan` in `steps`
// bands, kept inside the arena's walls.
inline void placeOnRing(World& w, Vec3 centre, int i, int n, float rMin, float rSpan, int steps) {
  const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
  const float r = rMin + rSpan * static_cast<float>(i % steps) / static_cast<float>(steps - 1);
  Vec3 at{centre.x + r * std::sin(a), 0, centre.z + r * std::cos(a)};
  at.x = std::fmax(-95, std::fmin(95, at.x));
  at.z = std::fmax(-95, std::fmin(95, at.z));
  w.instantiate(*w.prototype("Monster"), at, Quat::identity());
}

}  // namespace outpost::bench
