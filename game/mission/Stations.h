#pragma once
// The four generator stations of a level, by their scene paths, and the texts the hub shows
// for them.
#include <string>

#include "engine/core/Core.h"

namespace outpost {

class generate;

constexpr int kStationCount = 4;
// "gerador2/Generate_1/01" .. "gerador2/Generate_4/04": found anywhere below the root.
const char* stationPath(int index);  // index 0..3
// The station's behaviour, or nullptr when the scene has no active station there.
generate* findStation(World& w, int index);

// Nearest whole number, halves to the even neighbour (24.5 -> 24, 25.5 -> 26).
int roundHalfEven(double v);
// "40%" for 40.2: the station's percentage.
std::string percentText(float status);
// The countdown: "0" M (":" or ":0") S " | " restored " / 4", M whole minutes, S the rest in
// seconds rounded halves-to-even, so the last half second of a minute reads 60 (04:60).
std::string countdownText(float secondsLeft, int restored);
// The same clock without the count: "04:60".
std::string clockText(float secondsLeft);

}  // namespace outpost
