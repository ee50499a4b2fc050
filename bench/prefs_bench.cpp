// Figures of the preference store: a read served by the cache, a write that is on disk when it
// returns, and opening a store of 1,000 entries (the read-only inspection, the structural check
// and loading the cache). The store lives in a scratch folder below the working directory, so
// that a durable write pays the real disk's flush; the label names the folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/SqlitePreferences.h"

namespace {

namespace fs = std::filesystem;
using namespace outpost;

class Scratch {
 public:
  Scratch() {
    std::string tmpl = (fs::current_path() / "prefs-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
  }
  ~Scratch() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  std::string file() const { return dir_ + "/prefs.db"; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

std::vector<std::string> fillStore(Preferences& prefs, int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) {
    keys.push_back("key_" + std::to_string(i));
    switch (i % 3) {
      case 0:
        prefs.setInt(keys.back(), i);
        break;
      case 1:
        prefs.setFloat(keys.back(), static_cast<float>(i) * 0.5f);
        break;
      default:
        prefs.setString(keys.back(), "value number " + std::to_string(i));
        break;
    }
  }
  return keys;
}

bool opened(benchmark::State& state, const Scratch& scratch, const Log& log) {
  if (!scratch.dir().empty() && log.entries().empty()) return true;
  state.SkipWithError("the scratch store could not be opened");
  return false;
}

void BM_CachedRead(benchmark::State& state) {
  Scratch scratch;
  Log log;
  auto prefs = SqlitePreferences::open(scratch.file(), log);
  if (!opened(state, scratch, log)) return;
  auto keys = fillStore(*prefs, 1000);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(prefs->getInt(keys[i]));
    i = (i + 3) % keys.size();  // int entries: every third key
  }
  state.SetLabel(scratch.dir());
}
BENCHMARK(BM_CachedRead);

void BM_DurableWrite(benchmark::State& state) {
  Scratch scratch;
  Log log;
  auto prefs = SqlitePreferences::open(scratch.file(), log);
  if (!opened(state, scratch, log)) return;
  fillStore(*prefs, 1000);
  int kills = 0;
  for (auto _ : state) prefs->setInt("Kill", ++kills);
  if (!log.entries().empty()) state.SkipWithError(log.entries().front().text.c_str());
  state.SetLabel(scratch.dir());
}
BENCHMARK(BM_DurableWrite)->Unit(benchmark::kMicrosecond);

void BM_Open1000(benchmark::State& state) {
  Scratch scratch;
  {
    Log log;
    auto prefs = SqlitePreferences::open(scratch.file(), log);
    if (!opened(state, scratch, log)) return;
    fillStore(*prefs, 1000);
  }
  for (auto _ : state) {
    Log log;
    auto prefs = SqlitePreferences::open(scratch.file(), log);
    benchmark::DoNotOptimize(prefs->getInt("key_0"));
    state.PauseTiming();
    if (prefs->getString("key_998") != "value number 998") state.SkipWithError("store not loaded");
    prefs.reset();
    state.ResumeTiming();
  }
  state.SetLabel(scratch.dir());
}
BENCHMARK(BM_Open1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
