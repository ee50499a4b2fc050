#pragma once
// Scripted input for tests and demos, one event a line, applied before the frame's step:
//   frame 10 touch 1 Began 300 200     a finger (id, phase, x, y in screen pixels, y up)
//   frame 12 key w down                a key by name (down | up)
//   frame 14 mouse left down 300 200   a mouse button (left | right; down | up) at x, y
//   frame 15 mouse move 320 200        the pointer moves
//   frame 30 screenshot shot.png       a screenshot after that frame is drawn
//   frame 31 screenshot small.png 640  the same, scaled down to 640 pixels wide
//   frame 35 console set /Player position [1, 1, 2]
//                                      an automation console command (docs/CONSOLE.md), run
//                                      before the frame; a refused command fails the run
//   frame 40 quit                      stop after that frame
// Blank lines and lines starting with '#' are skipped.
#include <map>
#include <string>
#include <vector>

namespace outpost::app {

struct ScriptEvent {
  enum class Kind { Touch, Key, Mouse, Screenshot, Quit, Console };
  Kind kind = Kind::Key;
  int finger = 0;
  std::string phase;  // touch phase, or "down"/"up"/"move" for keys and the mouse
  std::string name;   // key name, mouse button, screenshot file, console command
  float x = 0, y = 0;
  int width = 0;  // a screenshot's width; 0: the window's
};

class FrameScript {
 public:
  // Throws std::runtime_error with "<file>:<line>: <why>" for a line it cannot read.
  static FrameScript parse(const std::string& text, const std::string& label);
  static FrameScript load(const std::string& file);

  const std::vector<ScriptEvent>& eventsAt(long frame) const;
  long lastFrame() const { return events_.empty() ? -1 : events_.rbegin()->first; }

 private:
  std::map<long, std::vector<ScriptEvent>> events_;
};

}  // namespace outpost::app
