// Core costs: the frame loop over many behaviours, indexed look-ups at growing scene sizes,
// and loading a large scene file.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/scene/SceneLoader.h"

using namespace outpost;

namespace {

std::string numbered(const char* prefix, int i) {
  std::string s = prefix;
  s += std::to_string(i);
  return s;
}

// Update does nothing, so the frame benchmark measures the cost of reaching each behaviour and not
// work done inside it.
class EmptyUpdate : public Behaviour {
  OUTPOST_COMPONENT(EmptyUpdate, Behaviour)
 public:
  void Update() override {}
};
void EmptyUpdate::reflect(TypeBuilder<EmptyUpdate>&) {}

// One field each of integer, float, vector and reference type, so that loading a scene exercises
// several kinds of value.
class Payload : public Behaviour {
  OUTPOST_COMPONENT(Payload, Behaviour)
 public:
  int count = 0;
  float speed = 0;
  Vec3 offset{};
  Ref<GameObject> target;
};
// These names are the keys that bigScene writes in its JSON; rename them in both places.
void Payload::reflect(TypeBuilder<Payload>& b) {
  b.field("count", &Payload::count).field("speed", &Payload::speed).field("offset", &Payload::offset);
  b.field("target", &Payload::target);
}

// Built once, on the first call, and then shared by every World here. Being static, it outlives
// the Worlds that are constructed from it.
const TypeRegistry& benchTypes() {
  static const TypeRegistry types = [] {
    TypeRegistry r;
    registerEngineTypes(r);
    r.add<EmptyUpdate>().add<Payload>();
    return r;
  }();
  return types;
}

void BM_FrameWith10kEmptyUpdates(benchmark::State& state) {
  World w(benchTypes());
  for (int i = 0; i < 10000; ++i) w.createObject(numbered("B", i))->addComponent<EmptyUpdate>();
  // This step stays outside the timed loop, so one-time start-up work does not count towards the
  // frame figure.
  w.step(1.0f / 60);  // Start runs here
  for (auto _ : state) w.step(1.0f / 60);
  state.counters["behaviours"] = 10000;
}
BENCHMARK(BM_FrameWith10kEmptyUpdates)->Unit(benchmark::kMicrosecond);

// 1,000 look-ups per iteration; the figure should not grow with the scene.
void BM_FindByName(benchmark::State& state) {
  World w(benchTypes());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) w.createObject(numbered("Obj_", i));
  // The names are built before timing starts. 7919 shares no factor with the scene sizes, so the
  // 1,000 names are distinct and scattered over the scene, and each of them exists: with n = 1000,
  // i = 1 gives 919 and i = 2 gives 838.
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back(numbered("Obj_", (i * 7919) % n));
  for (auto _ : state)
    for (const auto& name : names) benchmark::DoNotOptimize(w.find(name));
}
BENCHMARK(BM_FindByName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// There are always 100 tags, so the objects sharing one grow with the scene: 10 at n = 1000, 1,000
// at n = 100000. The look-ups go through the tags ten times per iteration.
void BM_FindByTag(benchmark::State& state) {
  World w(benchTypes());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) w.createObject(numbered("Obj_", i))->setTag(numbered("Tag_", i % 100));
  std::vector<std::string> tags;
  for (int i = 0; i < 1000; ++i) tags.push_back(numbered("Tag_", i % 100));
  // DoNotOptimize keeps the compiler from dropping look-ups whose results are not used.
  for (auto _ : state)
    for (const auto& tag : tags) benchmark::DoNotOptimize(w.findWithTag(tag));
}
BENCHMARK(BM_FindByTag)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 5,000 objects: 50 groups of a root and 99 children, half from a template, each with a
// component of a few fields and a reference to its group's root.
std::string bigScene() {
  std::ostringstream s;
  s << R"({"format": 1, "templates": {"Box": {"tag": "Box", "components": [{"type": "Payload", "count": 1}]}}, )"
    << R"("objects": [)";
  for (int g = 0; g < 50; ++g) {
    s << (g ? "," : "") << R"({"name": "G)" << g << R"(", "position": [1, 2, 3], "children": [)";
    for (int c = 0; c < 99; ++c) {
      s << (c ? "," : "");
      // Odd children come from the template and even ones spell out their component, so both ways
      // of describing an object are loaded.
      if (c % 2)
        s << R"({"template": "Box", "name": "C)" << c << R"(", "position": [0, 1, 2]})";
      else
        s << R"({"name": "C)" << c << R"(", "rotation": [0, 90, 0], "components": [{"type": "Payload", "count": 3, )"
          << R"("speed": 2.5, "offset": [1, 1, 1], "target": ".."}]})";
    }
    s << "]}";
  }
  s << "]}";
  return s.str();
}

void BM_LoadScene5000Objects(benchmark::State& state) {
  World w(benchTypes());
  EngineOptions o;
  o.contentRoot = std::string(OUTPOST_SOURCE_DIR) + "/content";
  installEngine(w, o);
  auto& loader = w.require<SceneLoader>();
  // The text is made once, outside the loop, so only parsing it and building its objects are
  // timed.
  const std::string json = bigScene();
  for (auto _ : state) {
    SceneResult r = loader.loadFromString(json, "big.json");
    if (!r.ok) state.SkipWithError(r.error.c_str());
  }
  state.counters["objects"] = static_cast<double>(w.allObjects().size());
}
BENCHMARK(BM_LoadScene5000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
