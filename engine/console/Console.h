#pragma once
// The automation console: the game's own test and debugging surface. One command a line,
// one JSON answer a line ({"ok": true, ...} or {"ok": false, "error": "..."}). Everything it
// reads or writes of components goes through the reflection registry, so it never needs to
// know a behaviour by name. The command set and the answers are an external interface that
// scripts rely on: docs/CONSOLE.md describes them; keep both stable.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace outpost {

// Reads the arguments of one command line. Blanks separate arguments; an argument that starts
// with a double quote runs to the matching quote and may hold blanks (\" and \\ escape inside).
// Commands that take "the rest of the line" ask for it after their leading arguments, so what
// follows is never split or unquoted.
class ArgReader {
 public:
  explicit ArgReader(std::string line) : line_(std::move(line)) {}
  // The next argument, or nothing at the end of the line. Throws std::runtime_error on an
  // unterminated quote or a quote glued to more text.
  std::optional<std::string> next();
  // Everything after the arguments read so far, leading blanks skipped, verbatim otherwise.
  std::string rest();
  bool atEnd();

 private:
  void skipBlanks();
  std::string line_;
  size_t pos_ = 0;
};

// Splits text into JSON values separated by blanks: `1 "a b" [1, 2, 3] {"k": 1}`. A bare word
// that is not JSON (true, null, a number) is taken as a string, so `Play Run` works unquoted.
// Throws std::runtime_error naming the argument that is not well-formed JSON.
std::vector<Json> parseJsonArgs(const std::string& text);

// Bounds on one command, far above what a script needs: a longer line is refused whole, a
// `step` of more frames is refused (split it), a longer scene name is refused before any
// look-up (and never copied into the log).
constexpr size_t kMaxCommandLength = 1 << 20;  // bytes
constexpr int64_t kMaxStepFrames = 100'000;
constexpr size_t kMaxNameLength = 4096;  // bytes of a scene name or file

// Reads one line (without its '\n', a trailing '\r' dropped) keeping at most
// kMaxCommandLength + 1 bytes of it, so a line without end cannot fill memory; the console
// then refuses it as too long. False at the end of input.
bool readCommandLine(std::istream& in, std::string& line);

// True for lines the runner skips without an answer: blank lines and # comments.
bool isConsoleComment(const std::string& line);

// One answer as one line: "ok" first (then "error"), ", " and ": " between items. Floats
// travel as JSON doubles; a float's exact double (0.10000000149011612) is printed as its
// shortest float spelling (0.1), so that scripts read back the values they wrote.
std::string formatAnswer(const Json& answer);

class Console {
 public:
  explicit Console(World& world);

  // Runs one command line and returns its single-line JSON answer. Never throws.
  std::string execute(const std::string& line);
  // The same answer as a JSON object.
  Json run(const std::string& line);

  // Set by `quit` (or when the game asked the World to quit).
  bool quitRequested() const { return quit_ || world_.quitRequested(); }

 private:
  using Args = ArgReader;
  Json dispatch(const std::string& cmd, Args& args);

  Json cmdLoad(Args& a);
  Json cmdSeed(Args& a);
  Json cmdScreen(Args& a);
  Json cmdStep(Args& a);
  Json cmdTouch(Args& a);
  Json cmdAxis(Args& a);
  Json cmdPointer(const std::string& cmd, Args& a);
  Json cmdCall(Args& a);
  Json cmdGet(Args& a);
  Json cmdSet(Args& a);
  Json cmdFind(Args& a);
  Json cmdTag(Args& a);
  Json cmdPrefs(Args& a);
  Json cmdLog(Args& a);
  Json cmdAnim(Args& a);
  Json cmdAudio(Args& a);
  Json cmdText(Args& a);
  Json cmdTime(Args& a);
  Json cmdTimescale(Args& a);

  GameObject& object(const std::string& path) const;
  Json describe(const GameObject& o) const;

  World& world_;
  bool quit_ = false;
};

}  // namespace outpost
