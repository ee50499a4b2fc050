/*
 * Turns a text script into lists of events that can be looked up by frame number. The whole text
 * is checked while it is parsed, so a malformed line throws before any event can be used. Frames
 * may come in any order in the text, and events of one frame keep the order of their lines.
 */
#include "app/FrameScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/input/Input.h"

namespace outpost::app {
namespace {

// The whole word has to be a number: for "12px" parsing stops at the p, short of the end, and the
// result is false.
bool number(const std::string& s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}
bool whole(const std::string& s, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

FrameScript FrameScript::parse(const std::string& text, const std::string& label) {
  FrameScript script;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty() || w[0][0] == '#') continue;
    // Throws, so the code after a failed check can rely on the words it tested.
    auto fail = [&](const std::string& why) {
      throw std::runtime_error(label + ":" + std::to_string(lineNo) + ": " + why);
    };
    long frame = 0;
    if (w.size() < 3 || w[0] != "frame" || !whole(w[1], frame) || frame < 0)
      fail("expected 'frame <n> <event> ...'");
    ScriptEvent e;
    const std::string& kind = w[2];
    if (kind == "touch") {
      long id = 0;
      // Parsed just to check the word; the event keeps the text itself.
      TouchPhase phase;
      if (w.size() != 7 || !whole(w[3], id) || !parseTouchPhase(w[4], phase) || !number(w[5], e.x) ||
          !number(w[6], e.y))
        fail("expected 'touch <finger> <Began|Moved|Stationary|Ended|Canceled> <x> <y>'");
      e.kind = ScriptEvent::Kind::Touch;
      e.finger = int(id);
      e.phase = w[4];
    } else if (kind == "key") {
      if (w.size() != 5 || (w[4] != "down" && w[4] != "up")) fail("expected 'key <name> down|up'");
      e.kind = ScriptEvent::Kind::Key;
      e.name = w[3];
      // InputMapper::key compares lower-case names, so "W" and "w" in a script mean the same key.
      std::transform(e.name.begin(), e.name.end(), e.name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      e.phase = w[4];
    } else if (kind == "mouse") {
      e.kind = ScriptEvent::Kind::Mouse;
      if (w.size() == 6 && w[3] == "move") {
        e.phase = "move";
        if (!number(w[4], e.x) || !number(w[5], e.y)) fail("expected 'mouse move <x> <y>'");
      } else if (w.size() == 7 && (w[3] == "left" || w[3] == "right") && (w[4] == "down" || w[4] == "up")) {
        e.name = w[3];
        e.phase = w[4];
        if (!number(w[5], e.x) || !number(w[6], e.y)) fail("expected 'mouse <left|right> <down|up> <x> <y>'");
      } else {
        fail("expected 'mouse <left|right> <down|up> <x> <y>' or 'mouse move <x> <y>'");
      }
    } else if (kind == "screenshot") {
      long width = 0;
      if ((w.size() != 4 && w.size() != 5) || (w.size() == 5 && (!whole(w[4], width) || width < 16 || width > 8192)))
        fail("expected 'screenshot <file> [width from 16]'");
      e.kind = ScriptEvent::Kind::Screenshot;
      e.name = w[3];
      e.width = int(width);
    } else if (kind == "console") {
      // The rest of the line, as the console reads it.
      const size_t at = line.find("console");
      // Cut from the raw line, since splitting into words would lose the command's own spacing.
      // The first match is the event word, as just "frame" and a number precede it. From "frame 35
      // console  set x" the 7 letters are skipped and the blanks trimmed, leaving "set x".
      std::string command = line.substr(at + 7);
      // With nothing but blanks left the search gives npos, and the erase empties the string for
      // the check below.
      command.erase(0, command.find_first_not_of(" \t"));
      if (command.empty()) fail("expected 'console <command>'");
      e.kind = ScriptEvent::Kind::Console;
      e.name = command;
    } else if (kind == "quit") {
      if (w.size() != 3) fail("expected 'quit'");
      e.kind = ScriptEvent::Kind::Quit;
    } else {
      fail("unknown event '" + kind + "' (touch, key, mouse, screenshot, console, quit)");
    }
    script.events_[frame].push_back(e);
  }
  return script;
}

FrameScript FrameScript::load(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read the frame script '" + file + "'");
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), file);
}

const std::vector<ScriptEvent>& FrameScript::eventsAt(long frame) const {
  // A shared empty list, so that a frame without events can also return a reference that outlives
  // the call.
  static const std::vector<ScriptEvent> none;
  auto it = events_.find(frame);
  return it == events_.end() ? none : it->second;
}

}  // namespace outpost::app
