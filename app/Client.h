#pragma once
// The windowed client: window, GL renderer, touch/mouse/keyboard and audio out.

namespace outpost {

// Runs the windowed game until its window closes; returns the process exit status.
int runWindowedClient(int argc, char** argv);

}  // namespace outpost
