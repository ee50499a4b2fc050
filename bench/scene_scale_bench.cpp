// Loading and replacing very large scenes: the time per object must not grow with the scene.
// Flat scenes of root objects (the worst case for the root list and the name and tag indexes)
// and the same count as groups of children.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"

using namespace outpost;

namespace {

// n objects, all named alike and untagged; `grouped` puts them under roots of 100 children.
std::string scene(int n, bool grouped) {
  std::ostringstream s;
  s << R"({"format": 1, "objects": [)";
  if (!grouped) {
    for (int i = 0; i < n; ++i) s << (i ? "," : "") << R"({"name": "Crate", "position": [1, 0, 2]})";
  } else {
    for (int g = 0; g < n / 100; ++g) {
      s << (g ? "," : "") << R"({"name": "Group", "children": [)";
      for (int c = 0; c < 99; ++c) s << (c ? "," : "") << R"({"name": "Crate"})";
      s << "]}";
    }
  }
  s << "]}";
  return s.str();
}

void loadAndReplace(benchmark::State& state, bool grouped) {
  const int n = static_cast<int>(state.range(0));
  const std::string json = scene(n, grouped);
  double loadS = 0, replaceS = 0;
  int rounds = 0;
  for (auto _ : state) {
    World w(productTypes());
    EngineOptions o;
    o.contentRoot = std::string(OUTPOST_SOURCE_DIR) + "/content";
    installEngine(w, o);
    auto& loader = w.require<SceneLoader>();
    auto t0 = std::chrono::steady_clock::now();
    SceneResult first = loader.loadFromString(json, "big.json");
    auto t1 = std::chrono::steady_clock::now();
    SceneResult second = loader.loadFromString(json, "big.json");
    auto t2 = std::chrono::steady_clock::now();
    if (!first.ok || !second.ok) state.SkipWithError((first.error + second.error).c_str());
    loadS += std::chrono::duration<double>(t1 - t0).count();
    replaceS += std::chrono::duration<double>(t2 - t1).count();
    ++rounds;
  }
  state.counters["load_s"] = loadS / rounds;
  state.counters["replace_s"] = replaceS / rounds;
  state.counters["us_per_object"] = (loadS + replaceS) / rounds / (2.0 * n) * 1e6;
}

void BM_FlatScene(benchmark::State& state) { loadAndReplace(state, false); }
void BM_GroupedScene(benchmark::State& state) { loadAndReplace(state, true); }
BENCHMARK(BM_FlatScene)->Arg(10000)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GroupedScene)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
