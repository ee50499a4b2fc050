// One frame of the whole arena with the player, the three squad mates fighting and N monsters:
// the mates' sight rays, shots through the shared weapon and hit zones, their agents and the
// formation follower, on top of every monster's brain, attack and agent. The spawners are held
// back so that N stays fixed; the player and the mates are kept alive and supplied, and a
// monster that dies is replaced at once, so every frame has the same work. Run it on one core
// (taskset -c 2 build-release/bench/bench_squad_bench).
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
#include "game/player/Weapon.h"
#include "game/squad/AIMain.h"

namespace outpost {
namespace {

// A monster on a ring 8 to 60 units around the squad, so that mates see some of them at once.
void placeMonster(World& w, int i, int n) { bench::placeOnRing(w, w.find("AIP")->transform().position(), i, n, 8, 52, 9); }

std::unique_ptr<World> arenaWith(int n) {
  auto world = bench::arenaWithoutSpawners(5);
  if (!world) return nullptr;
  for (int i = 0; i < n; ++i) placeMonster(*world, i, n);
  world->step(1.0f / 60);
  return world;
}

void BM_ArenaFrameSquadFighting(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto world = arenaWith(n);
  if (!world) {
    state.SkipWithError("the arena did not load");
    return;
  }
  auto* hub = world->find("UI")->getComponent<UIControl>();
  std::vector<AIMain*> mates;
  for (const char* name : {"John", "Mike", "Doni"}) mates.push_back(world->find(name)->getComponent<AIMain>());
  int engagedFrames = 0, shots = 0, placed = n;
  for (auto _ : state) {
    hub->heath = 100;
    for (AIMain* m : mates) {
      m->My_HP = 120;
      m->weapon->getComponent<Weapon>()->bulletsLeft = 1000;
    }
    const int before = [&] {
      int s = 0;
      for (AIMain* m : mates) s += m->weapon->getComponent<Weapon>()->currentBullets;
      return s;
    }();
    world->step(1.0f / 60);
    for (AIMain* m : mates) engagedFrames += m->enemy_see ? 1 : 0;
    int after = 0;
    for (AIMain* m : mates) after += m->weapon->getComponent<Weapon>()->currentBullets;
    if (after < before) shots += before - after;
    // Keep N living monsters: the dead lose their brain at once.
    const int living = static_cast<int>(world->findObjectsOfType<Monster>().size());
    for (int i = living; i < n; ++i) placeMonster(*world, placed++, n);
  }
  state.counters["monsters"] = static_cast<double>(world->findObjectsOfType<Monster>().size());
  state.counters["mate_engaged_share"] =
      static_cast<double>(engagedFrames) / (3.0 * static_cast<double>(state.iterations()));
  state.counters["shots"] = shots;
  state.counters["replaced"] = placed - n;
}
// 600 frames: 10 s of play.
BENCHMARK(BM_ArenaFrameSquadFighting)->Arg(100)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace outpost

BENCHMARK_MAIN();
