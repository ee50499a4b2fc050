// Ray casts on a level the size of the game's: a 200 m x 200 m floor, 50 box obstacles and
// 200 capsule colliders (monsters, squad) that move every frame. Each frame moves the
// capsules, runs the world's frame (physics re-places what moved) and casts 200 rays of
// unlimited length, as monster and squad sight does.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "game/GameTypes.h"

namespace outpost {
namespace {

struct Level {
  std::unique_ptr<World> world;
  std::vector<GameObject*> agents;
  std::vector<Vec3> heading;

  explicit Level(uint64_t seed) {
    world = std::make_unique<World>(productTypes(), seed);
    installPhysics(*world);
    Random& rnd = world->random();
    GameObject* floor = world->createObject("Floor");
    floor->setStatic(true);
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->size = {200, 1, 200};
    for (int i = 0; i < 50; ++i) {
      GameObject* o = world->createObject("Obstacle");
      o->setStatic(true);
      o->transform().setPosition({rnd.range(-95.0f, 95.0f), 1.5f, rnd.range(-95.0f, 95.0f)});
      o->addComponent<BoxCollider>()->size = {rnd.range(1.0f, 6.0f), 3, rnd.range(1.0f, 6.0f)};
    }
    for (int i = 0; i < 200; ++i) {
      GameObject* o = world->createObject("Agent");
      o->transform().setPosition({rnd.range(-95.0f, 95.0f), 1, rnd.range(-95.0f, 95.0f)});
      o->addComponent<CapsuleCollider>()->height = 1.8f;
      agents.push_back(o);
      heading.push_back(Quat::euler(0, rnd.range(0.0f, 360.0f), 0) * Vec3::forward());
    }
    world->step(1.0f / 60);
  }

  void moveAgents(float dt) {
    for (size_t i = 0; i < agents.size(); ++i) {
      Vec3 p = agents[i]->transform().position() + heading[i] * (3.5f * dt);
      if (std::fabs(p.x) > 98 || std::fabs(p.z) > 98) heading[i] = -heading[i];
      agents[i]->transform().setPosition(p);
    }
  }

  int castRays() {
    PhysicsSystem& ph = physics(*world);
    int hits = 0;
    RaycastHit hit;
    for (size_t i = 0; i < agents.size(); ++i) {
      Vec3 eye = agents[i]->transform().position() + Vec3{0, 0.7f, 0};
      if (ph.raycast(eye, heading[i], hit, kInfinity, -3)) ++hits;
    }
    return hits;
  }
};

void BM_MoveAgentsThenCast200Rays(benchmark::State& state) {
  Level level(7);
  const float dt = 1.0f / 60;
  int hits = 0;
  for (auto _ : state) {
    level.moveAgents(dt);
    level.world->step(dt);
    hits += level.castRays();
  }
  state.counters["hits/frame"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MoveAgentsThenCast200Rays)->Unit(benchmark::kMicrosecond);

// The same rays over capsules that stand still: the cost of the casts alone.
void BM_Cast200RaysStill(benchmark::State& state) {
  Level level(7);
  for (auto _ : state) benchmark::DoNotOptimize(level.castRays());
}
BENCHMARK(BM_Cast200RaysStill)->Unit(benchmark::kMicrosecond);

// Moving the capsules and the physics frame that re-places them, without rays.
void BM_MoveAgentsOnly(benchmark::State& state) {
  Level level(7);
  const float dt = 1.0f / 60;
  for (auto _ : state) {
    level.moveAgents(dt);
    level.world->step(dt);
  }
}
BENCHMARK(BM_MoveAgentsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace outpost

BENCHMARK_MAIN();
