// One hour of play time headless in the arena: the spawners' waves as they come, the player
// standing where he starts until the monsters kill him, the level loaded again three seconds
// after each death. Reports the resident memory after the first load, the highest seen and at
// the end, and the World's log size: a session that runs for hours must stay flat.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/player/UIControl.h"

namespace outpost {
namespace {

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_OneHourOfWavesAndRestarts(benchmark::State& state) {
  for (auto _ : state) {
    World world(productTypes(), 11);
    EngineOptions o;
    o.contentRoot = std::string(OUTPOST_SOURCE_DIR) + "/content";
    installEngine(world, o);
    auto& loader = world.require<SceneLoader>();
    if (!loader.load("arena").ok) {
      state.SkipWithError("the arena did not load");
      return;
    }
    world.step(1.0f / 60);
    const double start = residentMiB();
    double peak = start;
    int restarts = 0;
    float deadFor = 0;
    constexpr int kFrames = 60 * 60 * 60;  // one hour at 60 frames a second
    for (int f = 0; f < kFrames; ++f) {
      world.step(1.0f / 60);
      GameObject* ui = world.find("UI");
      UIControl* hub = ui ? ui->getComponent<UIControl>() : nullptr;
      if (hub && hub->heath <= 0) {
        deadFor += 1.0f / 60;
        if (deadFor >= 3) {
          loader.load("arena");
          deadFor = 0;
          ++restarts;
        }
      }
      if (f % 3600 == 0) peak = std::max(peak, residentMiB());
    }
    const double end = residentMiB();
    state.counters["rss_start_MiB"] = start;
    state.counters["rss_peak_MiB"] = std::max(peak, end);
    state.counters["rss_end_MiB"] = end;
    state.counters["restarts"] = restarts;
    state.counters["log_lines_kept"] = static_cast<double>(world.log().entries().size());
  }
}
BENCHMARK(BM_OneHourOfWavesAndRestarts)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace outpost

BENCHMARK_MAIN();
