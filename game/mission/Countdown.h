#pragma once
// The restoration countdown, run by the hub each frame: it starts with the first restored
// station, shows the time left and the restored count, completes the generator phase at the
// fourth restoration and, when time runs out first, sets every station back to 0 %.
// A networked hub (`online`) runs no countdown of its own: it shows the room's, which the
// progress holder of the generators keeps (Settings_Generators), and after the distress call
// the helicopter's.
namespace outpost {

class UIControl;

void runGeneratorCountdown(UIControl& hub);

}  // namespace outpost
