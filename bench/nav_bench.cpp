// Navigation costs: building the mesh of a 200 m square level with 50 obstacles, and one
// frame of 200 agents pursuing a moving target while each casts a sight ray.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Physics.h"

using namespace outpost;

namespace {

// Re-aims its agent at the target every frame and looks ahead, as a monster does.
class Pursuer : public Behaviour {
  OUTPOST_COMPONENT(Pursuer, Behaviour)
 public:
  Ref<NavMeshAgent> agent;
  Ref<GameObject> target;
  int hits = 0;
  void Update() override {
    agent->destination = target->transform().position();
    RaycastHit hit;
    if (world().require<PhysicsSystem>().raycast(transform().position() + Vec3{0, 1.5f, 0}, transform().forward(), hit,
                                                 kInfinity, -3))
      ++hits;
  }
};
void Pursuer::reflect(TypeBuilder<Pursuer>&) {}

const TypeRegistry& benchTypes() {
  static const TypeRegistry types = [] {
    TypeRegistry r;
    registerEngineTypes(r);
    r.add<Pursuer>();
    return r;
  }();
  return types;
}

struct Obstacle {
  Vec3 center, size;
};

// 50 crates and walls of 2 to 8 m, scattered by a fixed seed, none on the central square
// where the agents start.
std::vector<Obstacle> obstacles() {
  Random rng(617);
  std::vector<Obstacle> out;
  while (out.size() < 50) {
    Vec3 c{rng.range(-95.0f, 95.0f), 0, rng.range(-95.0f, 95.0f)};
    if (std::fabs(c.x) < 20 && std::fabs(c.z) < 20) continue;
    Vec3 s{rng.range(2.0f, 8.0f), rng.range(1.0f, 4.0f), rng.range(2.0f, 8.0f)};
    c.y = s.y / 2;
    out.push_back({c, s});
  }
  return out;
}

NavGeometry levelSoup() {
  NavGeometry g;
  g.addBox({0, -0.5f, 0}, {200, 1, 200});
  for (const Obstacle& o : obstacles()) g.addBox(o.center, o.size);
  return g;
}

void staticBox(World& w, const std::string& name, Vec3 c, Vec3 s) {
  GameObject* o = w.createObject(name);
  o->setStatic(true);
  o->transform().setPosition(c);
  o->addComponent<BoxCollider>()->size = s;
}

std::unique_ptr<World> levelWorld() {
  auto w = std::make_unique<World>(benchTypes(), 1);
  EngineOptions opt;
  opt.contentRoot = std::string(OUTPOST_SOURCE_DIR) + "/content";
  installEngine(*w, opt);
  staticBox(*w, "Floor", {0, -0.5f, 0}, {200, 1, 200});
  int i = 0;
  for (const Obstacle& o : obstacles()) staticBox(*w, "Obstacle" + std::to_string(i++), o.center, o.size);
  return w;
}

void BM_BuildMesh200mWith50Obstacles(benchmark::State& state) {
  const NavGeometry g = levelSoup();
  int tiles = 0, polys = 0;
  for (auto _ : state) {
    std::string error;
    auto mesh = NavMesh::build(g, NavSettings{}, error);
    if (!mesh)
      state.SkipWithError(error.c_str());
    else {
      tiles = mesh->tileCount();
      polys = mesh->polygonCount();
    }
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["tiles"] = tiles;
  state.counters["polygons"] = polys;
}
BENCHMARK(BM_BuildMesh200mWith50Obstacles)->Unit(benchmark::kMillisecond);

// The same, gathering the triangles from the static colliders of a World.
void BM_RebuildFromSceneColliders(benchmark::State& state) {
  auto w = levelWorld();
  auto& nav = w->require<NavSystem>();
  for (auto _ : state)
    if (!nav.rebuild()) state.SkipWithError("no mesh");
}
BENCHMARK(BM_RebuildFromSceneColliders)->Unit(benchmark::kMillisecond);

// 200 agents on a 20 m grid in the middle, chasing a target that circles the level.
struct Chase {
  std::unique_ptr<World> world;
  GameObject* target = nullptr;
  float t = 0;
  explicit Chase(bool withPursuers) {
    world = levelWorld();
    world->require<NavSystem>().rebuild();
    target = world->createObject("Player");
    target->transform().setPosition({40, 0, 0});
    for (int i = 0; i < 200; ++i) {
      GameObject* m = world->createObject("Monster" + std::to_string(i));
      m->transform().setPosition({-14.0f + (i % 15) * 2.0f, 0, -14.0f + (i / 15) * 2.0f});
      auto* a = m->addComponent<NavMeshAgent>();
      a->speed = 3;
      if (withPursuers) {
        auto* p = m->addComponent<Pursuer>();
        p->agent = a;
        p->target = target;
      }
    }
    // Past the start-up: paths planned, the pack on its way.
    for (int f = 0; f < 120; ++f) frame();
  }
  void frame() {
    t += 1.0f / 60;
    target->transform().setPosition({40 * std::cos(t * 0.1f), 0, 40 * std::sin(t * 0.1f)});
    world->step(1.0f / 60);
  }
};

// The whole frame: 200 behaviours re-aiming their agents and casting a ray each, physics,
// and the crowd step.
void BM_Frame200PursuersWithRays(benchmark::State& state) {
  Chase chase(true);
  for (auto _ : state) chase.frame();
  state.counters["agents"] = 200;
  // Evidence that the frame did the work: rays that hit something, and how close the pack
  // got to the target.
  int hits = 0;
  float gap = 0;
  const Vec3 t = chase.target->transform().position();
  for (Pursuer* p : chase.world->findObjectsOfType<Pursuer>()) {
    hits += p->hits;
    gap += Vec3::distance(p->transform().position(), t) / 200;
  }
  state.counters["rayHitsPerFrame"] = static_cast<double>(hits) / (state.iterations() + 120);
  state.counters["meanGap_m"] = gap;
}
BENCHMARK(BM_Frame200PursuersWithRays)->Unit(benchmark::kMicrosecond);

// The navigation phase alone: new destinations for 200 agents and the crowd step.
void BM_NavPhase200Agents(benchmark::State& state) {
  Chase chase(false);
  auto& nav = chase.world->require<NavSystem>();
  std::vector<NavMeshAgent*> agents = chase.world->findObjectsOfType<NavMeshAgent>();
  for (auto _ : state) {
    chase.t += 1.0f / 60;
    const Vec3 p{40 * std::cos(chase.t * 0.1f), 0, 40 * std::sin(chase.t * 0.1f)};
    for (NavMeshAgent* a : agents) a->destination = p;
    nav.frame(FramePhase::Navigation, 1.0f / 60);
  }
  state.counters["agents"] = static_cast<double>(agents.size());
}
BENCHMARK(BM_NavPhase200Agents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
