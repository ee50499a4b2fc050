// One frame of the whole arena with N living monsters pursuing the player: brains (a sight ray
// each), attack timers, health, hit zones, the proximity zones, the crowd on the navigation
// mesh, physics and the hub. The spawners are held back so that N stays fixed; the player is
// kept alive. The monsters start on a ring 40 to 90 units out, so that over the measured
// frames they are walking, not standing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/ArenaBench.h"
#include "engine/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/monsters/EnemuCreate.h"
#include "game/monsters/Monster.h"
#include "game/player/UIControl.h"

namespace outpost {
namespace {

std::unique_ptr<World> arenaWith(int n) {
  auto world = bench::arenaWithoutSpawners(5);
  if (!world) return nullptr;
  const Vec3 player = world->find("Player")->transform().position();
  // A World copies at most 10,000 objects a frame: the crowd is placed 200 monsters a frame.
  for (int i = 0; i < n; ++i) {
    bench::placeOnRing(*world, player, i, n, 40, 50, 7);
    if (i % 200 == 199) world->step(1.0f / 60);
  }
  world->step(1.0f / 60);
  return world;
}

void BM_ArenaFrameMonstersPursuing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto world = arenaWith(n);
  if (!world) {
    state.SkipWithError("the arena did not load");
    return;
  }
  auto* hub = world->find("UI")->getComponent<UIControl>();
  for (auto _ : state) {
    hub->heath = 100;
    world->step(1.0f / 60);
  }
  int pursuing = 0;
  for (auto* m : world->findObjectsOfType<Monster>()) pursuing += m->stoped ? 0 : 1;
  state.counters["monsters"] = static_cast<double>(world->findObjectsOfType<Monster>().size());
  state.counters["pursuing_at_end"] = pursuing;
}
// 600 frames: 10 s of play, less than the nearest monster needs to reach the player.
BENCHMARK(BM_ArenaFrameMonstersPursuing)
    ->Arg(10)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace outpost

BENCHMARK_MAIN();
