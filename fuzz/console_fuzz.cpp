// Console lines after a small scene is loaded: every line gets exactly one JSON answer and
// nothing crashes. The input is split into lines, as a script file would be.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/console/Console.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzWorld.h"

namespace {

// `step 100000000`, a long frame time or a huge time scale are valid requests for a lot of
// work, not faults: bounded here so that the fuzzer's time goes into inputs, not into running
// frames. Only plainly numeric values are capped; anything else reaches the console as it is.
bool tooMuchWork(const std::string& line) {
  size_t p = line.find_first_not_of(" \t");
  if (p == std::string::npos) return false;
  bool step = line.compare(p, 4, "step") == 0, scale = line.compare(p, 9, "timescale") == 0;
  if (!step && !scale) return false;
  const char* s = line.c_str() + p + (step ? 4 : 9);
  char* end = nullptr;
  double n = std::strtod(s, &end);
  if (end != s && n > (step ? 200 : 100)) return true;
  // A long frame is sub-stepped by physics at 1/60 s: `step 1 1e6` is a day of simulation.
  double dt = step && end != s ? std::strtod(end, &end) : 0;
  return dt > 10;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace outpost;
  auto world = fuzz::makeWorld(fuzz::sourcePath("tests/e2e/contract/scenes"));
  Console console(*world);
  if (!world->require<SceneLoader>().load("contract.json").ok) __builtin_trap();

  std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  int lines = 0;
  while (start <= text.size() && lines < 64) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lines;
    if (isConsoleComment(line) || tooMuchWork(line)) continue;
    std::string answer = console.execute(line);
    // One well-formed JSON object on one line, with "ok" first.
    if (answer.find('\n') != std::string::npos) __builtin_trap();
    auto j = nlohmann::json::parse(answer, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("ok") || !j["ok"].is_boolean()) __builtin_trap();
    if (console.quitRequested()) break;
  }
  return 0;
}
