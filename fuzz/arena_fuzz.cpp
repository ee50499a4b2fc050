// The game itself under fuzzed console lines: scene 0 (the arena, with every behaviour of the
// game) is loaded afresh for each input, then the input's lines run one by one, each followed
// by a few frames, so that touches, presses, calls and sets reach the behaviours while they
// play. Every line gets one JSON answer; nothing may crash or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/console/Console.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzWorld.h"

namespace {

// Frames an input may run in all: `step` asks for up to the console's own limit, which is a
// valid request for a lot of work; the fuzzer's time goes into more inputs instead.
constexpr long kFramesPerInput = 600;

long framesAsked(const std::string& line) {
  size_t p = line.find_first_not_of(" \t");
  if (p == std::string::npos || line.compare(p, 4, "step") != 0) return 0;
  const char* s = line.c_str() + p + 4;
  char* end = nullptr;
  double n = std::strtod(s, &end);
  if (end == s) return 1;
  double dt = std::strtod(end, &end);
  // A long frame is sub-stepped by physics: weigh it as the frames it stands for.
  double weight = dt > 1.0 / 60 ? dt * 60 : 1;
  return n * weight > 1e9 ? 1'000'000'000 : static_cast<long>(n * weight);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace outpost;
  auto world = fuzz::makeWorld(fuzz::sourcePath("content"));
  world->setScreenSize(1280, 720);
  Console console(*world);
  if (!console.run("load 0").value("ok", false)) __builtin_trap();

  std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  long frames = 0;
  for (int lines = 0; start <= text.size() && lines < 128; ++lines) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (isConsoleComment(line)) continue;
    long asked = framesAsked(line);
    if (asked > 0 && (frames += asked) > kFramesPerInput) continue;
    std::string answer = console.execute(line);
    if (answer.find('\n') != std::string::npos) __builtin_trap();
    auto j = nlohmann::json::parse(answer, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("ok") || !j["ok"].is_boolean()) __builtin_trap();
    if (console.quitRequested()) break;
    // The behaviours play on between the lines, as between a player's touches.
    if ((frames += 2) <= kFramesPerInput) {
      world->step(1.0f / 60);
      world->step(1.0f / 60);
    }
  }
  return 0;
}
