/*
 * Locates the four stations by scene path and turns percentages and remaining seconds into display
 * text, with one rounding rule shared by both.
 */
#include "game/mission/Stations.h"

#include <cmath>

#include "game/mission/generate.h"

namespace outpost {

namespace {
constexpr const char* kStationPaths[kStationCount] = {"gerador2/Generate_1/01", "gerador2/Generate_2/02",
                                                      "gerador2/Generate_3/03", "gerador2/Generate_4/04"};
}

const char* stationPath(int index) { return kStationPaths[index]; }

generate* findStation(World& w, int index) {
  GameObject* o = w.find(kStationPaths[index]);
  return o ? o->getComponent<generate>() : nullptr;
}

int roundHalfEven(double v) {
  double whole = std::floor(v);
  // Flooring keeps the rest between 0 and 1 for negative values too: -1.5 floors to -2 with rest
  // 0.5, and as -2 is even it stays.
  const double rest = v - whole;  // exact for a float's value
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2) != 0)) whole += 1;
  return static_cast<int>(whole);
}

std::string percentText(float status) { return std::to_string(roundHalfEven(status)) + "%"; }

std::string clockText(float secondsLeft) {
  const double t = secondsLeft;  // exact: every float is a double
  // Minutes are floored and seconds rounded separately, with no carry between them: 65.5 gives 1
  // and 5.5, shown as 01:06.
  const int minutes = static_cast<int>(std::floor(t / 60));
  const int seconds = roundHalfEven(std::fmod(t, 60));
  return "0" + std::to_string(minutes) + (seconds > 9 ? ":" : ":0") + std::to_string(seconds);
}

std::string countdownText(float secondsLeft, int restored) {
  return clockText(secondsLeft) + " | " + std::to_string(restored) + " / 4";
}

}  // namespace outpost
