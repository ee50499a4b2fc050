#pragma once
// The restoration countdown, run by the hub each frame: it starts with the first restored
// station, shows the time left and the restored count, completes the generator phase at the
// fourth restoration and, when time runs out first, sets every station back to 0 %.
namespace outpost {

class UIControl;

void runGeneratorCountdown(UIControl& hub);

}  // namespace outpost
