// One frame of the arena with the player aiming and holding fire while 50 monsters stand in
// the line of fire: the hub, the guns, ray casts into hit bones, hit zones, monster brains
// and their attack timers, physics and navigation all run as in play. The monsters are too
// tough to die and the magazine is refilled, so every frame costs the same.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/monsters/Monster.h"
#include "game/player/HeathController.h"
#include "game/player/UIControl.h"
#include "game/player/Weapon.h"

namespace outpost {
namespace {

std::string arenaWithMonsters(int n) {
  std::string objects;
  for (int i = 0; i < n; ++i) {
    if (i) objects += ",";
    objects += R"({"template": "Monster", "name": "Monster_)" + std::to_string(i) + R"(", "position": [0.75, 0, )" +
               std::to_string(-10 + 2 * i) + R"(], "rotation": [0, 180, 0]})";
  }
  return R"({"format": 1, "name": "arena_fire",
    "include": ["arena/level.json", "arena/player.json", "arena/ui.json", "templates/monster.json"],
    "physics": {"gravity": [0, -9.81, 0], "queriesHitTriggers": false},
    "navigation": {"agentRadius": 0.4, "agentHeight": 1.8, "cellSize": 0.3, "cellHeight": 0.1, "climb": 0.4, "slope": 45},
    "objects": [)" +
         objects + "]}";
}

void BM_ArenaFrameHoldingFire(benchmark::State& state) {
  auto world = std::make_unique<World>(productTypes(), 11);
  EngineOptions o;
  o.contentRoot = std::string(OUTPOST_SOURCE_DIR) + "/content";
  installEngine(*world, o);
  auto r = world->require<SceneLoader>().loadFromString(arenaWithMonsters(50), "arena_fire.json");
  if (!r.ok) {
    state.SkipWithError(r.error.c_str());
    return;
  }
  const float dt = 1.0f / 60;
  world->step(dt);
  for (auto* m : world->findObjectsOfType<Monster>()) m->speed_monster = 0;
  auto* hub = world->findPath("/UI")->getComponent<UIControl>();
  hub->READY("");
  hub->fire_nows();
  int shots = 0;
  for (auto _ : state) {
    Weapon& gun = hub->weaponInHand();
    gun.currentBullets = gun.bulletsPerMag;
    for (auto* hp : world->findObjectsOfType<HeathController>()) hp->health = 1e9f;
    hub->heath = 100;
    world->step(dt);
    shots += gun.currentBullets < gun.bulletsPerMag ? 1 : 0;
  }
  state.counters["shots"] = shots;
  state.counters["monsters"] = static_cast<double>(world->findObjectsOfType<Monster>().size());
}
BENCHMARK(BM_ArenaFrameHoldingFire)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace outpost

BENCHMARK_MAIN();
