/*
 * Turns one line of text into one JSON answer: execute() formats what run() returns, run() splits
 * off the first word, and dispatch() picks the handler that reads the rest. Handlers take their
 * arguments through ArgReader and then act on the World, on component fields by name, or through
 * the layers functions. They report failure by throwing, and run() makes every exception an answer
 * with ok false. The log, anim and audio commands use up the news they report, so asking twice
 * does not give the same answer.
 */
#include "engine/console/Console.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/console/ConsoleLayers.h"
#include "engine/core/JsonText.h"

namespace outpost {

namespace {

// A failed command: its text becomes the answer's "error".
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

Json ok() { return Json{{"ok", true}}; }

std::string need(ArgReader& a, const char* what, const char* usage) {
  auto v = a.next();
  if (!v) throw CommandError(std::string("missing ") + what + "; usage: " + usage);
  return *v;
}

void noMore(ArgReader& a, const char* usage) {
  if (!a.atEnd()) throw CommandError(std::string("too many arguments; usage: ") + usage);
}

// The whole text must be used up, so "12x" and "1.5" fail, as does a value beyond 64 bits.
// std::from_chars accepts no leading plus sign, so "+5" fails here although parseFloat takes it.
int64_t parseInt(const std::string& s, const char* what) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty())
    throw CommandError(std::string(what) + " must be a whole number, not '" + s + "'");
  return v;
}

float parseFloat(const std::string& s, const char* what) {
  float v = 0;
  const char* b = s.data();
  // std::from_chars refuses a leading plus sign, so it is stepped over by hand.
  if (!s.empty() && s[0] == '+') ++b;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  // from_chars reads "inf" and "nan" as numbers, hence the isfinite test; "1e99" does not fit a
  // float and fails through ec.
  if (ec != std::errc() || p != s.data() + s.size() || s.empty() || !std::isfinite(v))
    throw CommandError(std::string(what) + " must be a number, not '" + s + "'");
  return v;
}

Json parseJsonValue(const std::string& text, const std::string& what) {
  if (text.empty()) throw CommandError("missing " + what);
  try {
    return parseJsonBounded(text);
  } catch (const Json::exception&) {
    throw CommandError(what + " is not valid JSON: " + text);
  } catch (const JsonTooDeep& e) {
    throw CommandError(what + " is " + e.what());
  }
}

Json fieldsOf(const Component& c) {
  Json out = Json::object();
  for (const FieldInfo* f : c.typeInfo().allFields()) out[f->name] = f->get(c);
  return out;
}

// Splits at the first dot, so "A.b.c" gives "A" and "b.c". A dot at either end is refused, which
// means neither half comes back empty.
std::pair<std::string, std::string> splitDot(const std::string& s, const char* usage) {
  size_t dot = s.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == s.size())
    throw CommandError("'" + s + "' is not Type.member; usage: " + usage);
  return {s.substr(0, dot), s.substr(dot + 1)};
}

}  // namespace

// ---------------------------------------------------------------- argument reading

void ArgReader::skipBlanks() {
  while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
}

// Moves past blanks before it tests, so trailing blanks on a line do not count as one more
// argument.
bool ArgReader::atEnd() {
  skipBlanks();
  return pos_ >= line_.size();
}

// Returns nullopt only when nothing but blanks is left; a quoted "" is a real, empty argument. A
// bare word runs to the next blank and keeps quotes and backslashes inside it as they stand.
std::optional<std::string> ArgReader::next() {
  skipBlanks();
  if (pos_ >= line_.size()) return std::nullopt;
  std::string out;
  if (line_[pos_] != '"') {
    while (pos_ < line_.size() && !isBlank(line_[pos_])) out += line_[pos_++];
    return out;
  }
  size_t start = pos_++;
  for (;;) {
    if (pos_ >= line_.size())
      throw std::runtime_error("unterminated quote in argument starting at column " + std::to_string(start + 1));
    char c = line_[pos_++];
    if (c == '"') break;
    if (c == '\\' && pos_ < line_.size() && (line_[pos_] == '"' || line_[pos_] == '\\')) c = line_[pos_++];
    out += c;
  }
  // Without this test, "a"b would quietly be read as two arguments.
  if (pos_ < line_.size() && !isBlank(line_[pos_]))
    throw std::runtime_error("text glued to a quoted argument at column " + std::to_string(pos_ + 1));
  return out;
}

// Hands over the remainder raw, with its quotes and trailing blanks, for values that have their
// own syntax, and leaves the reader at the end of the line.
std::string ArgReader::rest() {
  skipBlanks();
  std::string r = line_.substr(pos_);
  pos_ = line_.size();
  return r;
}

// Reads values separated by blanks, not commas: 1 "a b" [1, 2] Crate gives a number, a string, an
// array and the string Crate. The first character of each value decides how its end is found; the
// JSON parser then judges the piece that was cut out.
std::vector<Json> parseJsonArgs(const std::string& text) {
  std::vector<Json> out;
  size_t i = 0, n = text.size();
  while (true) {
    while (i < n && isBlank(text[i])) ++i;
    if (i >= n) break;
    size_t start = i;
    char c = text[i];
    if (c == '"') {
      // A backslash skips the character after it, so \" does not end the string. If the backslash
      // is the last character, i runs past n, which is why the test below uses >=.
      for (++i; i < n && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      if (i >= n) throw std::runtime_error("argument " + std::to_string(out.size() + 1) + ": unterminated string");
      ++i;
    } else if (c == '[' || c == '{') {
      // Both kinds of bracket share one counter, so [1} counts as closed here and is left for the
      // JSON parser to refuse. Brackets inside strings are stepped over and do not count.
      int depth = 0;
      for (; i < n; ++i) {
        char d = text[i];
        if (d == '"') {
          for (++i; i < n && text[i] != '"'; ++i)
            if (text[i] == '\\') ++i;
          // Leaves the scan with depth still above zero, so an unclosed string inside brackets is
          // reported as unbalanced brackets.
          if (i >= n) break;
        } else if (d == '[' || d == '{') {
          ++depth;
        } else if (d == ']' || d == '}') {
          if (--depth == 0) {
            ++i;
            break;
          }
        }
      }
      if (depth != 0) throw std::runtime_error("argument " + std::to_string(out.size() + 1) + ": unbalanced brackets");
    } else {
      while (i < n && !isBlank(text[i])) ++i;
    }
    // Catches "a"b and [1]2. A bare word cannot fail here, because its scan stops only at a blank
    // or at the end.
    if (i < n && !isBlank(text[i]))
      throw std::runtime_error("argument " + std::to_string(out.size() + 1) + ": text glued to the value");
    std::string piece = text.substr(start, i - start);
    try {
      out.push_back(parseJsonBounded(piece));
    } catch (const JsonTooDeep& e) {
      throw std::runtime_error("argument " + std::to_string(out.size() + 1) + " is " + e.what());
    } catch (const Json::exception&) {
      // Text that opens like JSON must be valid JSON, while other text that does not parse is
      // taken as a string. So 12 and true keep their JSON types, and Crate needs no quotes.
      if (c == '"' || c == '[' || c == '{')
        throw std::runtime_error("argument " + std::to_string(out.size() + 1) + " is not valid JSON: " + piece);
      out.push_back(piece);  // a bare word
    }
  }
  return out;
}

// The first character that is not blank decides. An empty or all-blank line also answers true, so
// a caller can skip both kinds with one test.
bool isConsoleComment(const std::string& line) {
  for (char c : line) {
    if (isBlank(c)) continue;
    return c == '#';
  }
  return true;
}

namespace {
void writeNumber(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";  // JSON has no spelling for it
    return;
  }
  // Negative zero compares equal to zero, so this assignment replaces it with a plain 0.
  if (d == 0) d = 0;  // no "-0.0"
  // The shortest form of a double takes at most 24 characters, so to_chars has room enough here
  // and its error code is not tested.
  char buf[40];
  std::to_chars_result res;
  // A value that came from a float is printed with float precision: 0.1f widened to double would
  // otherwise read 0.10000000149011612 instead of 0.1. The FLT_MAX test comes first because
  // converting a double beyond the float range is undefined.
  if (std::fabs(d) <= FLT_MAX && static_cast<double>(static_cast<float>(d)) == d)
    res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(d));
  else
    res = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, res.ptr);
  // 3 becomes 3.0, while 0.5 and 1e+20 already read as real numbers and stay as they are.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";  // stays a real number when read back
  out += s;
}

// Walks arrays and objects itself so that floats at any depth go through writeNumber; other values
// are left to dump(). Only the outermost call passes top as true, so a nested object with a member
// named "ok" keeps its own order.
void writeJson(std::string& out, const Json& j, bool top) {
  switch (j.type()) {
    case Json::value_t::number_float:
      writeNumber(out, j.get<double>());
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& v : j) {
        if (!first) out += ", ";
        first = false;
        writeJson(out, v, false);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      auto member = [&](const std::string& k, const Json& v) {
        if (!first) out += ", ";
        first = false;
        // The key goes through dump() to be quoted and escaped. The replace handler puts a
        // substitute character for bytes that are not valid UTF-8, where the default handler would
        // throw.
        out += Json(k).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += ": ";
        writeJson(out, v, false);
      };
      // An answer leads with "ok" (and "error"), as scripts read it.
      if (top && j.contains("ok")) member("ok", j["ok"]);
      if (top && j.contains("error")) member("error", j["error"]);
      // At the top level the two leading members are already written, so they are skipped here or
      // they would appear twice.
      for (auto it = j.begin(); it != j.end(); ++it)
        if (!top || (it.key() != "ok" && it.key() != "error")) member(it.key(), it.value());
      out += '}';
      return;
    }
    default:
      out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}
}  // namespace

std::string formatAnswer(const Json& answer) {
  std::string out;
  writeJson(out, answer, true);
  return out;
}

// ---------------------------------------------------------------- the console

Console::Console(World& world) : world_(world) {}

std::string Console::execute(const std::string& line) { return formatAnswer(run(line)); }

// Returns false only when the input ends before a single byte is read. An empty line gives true
// with an empty text, and a last line without a newline is still delivered.
bool readCommandLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  for (int c; (c = buf->sbumpc()) != std::char_traits<char>::eof();) {
    any = true;
    if (c == '\n') break;
    // Stores at most one byte more than the limit and drops the rest, so a huge line cannot fill
    // memory. The extra byte is what lets run() see that the line is too long, and reading on to
    // the newline keeps the next command intact.
    if (line.size() <= kMaxCommandLength) line += static_cast<char>(c);
  }
  if (!any) {
    // Reading from the buffer directly does not touch the stream's state, so the end of input is
    // recorded by hand.
    in.setstate(std::ios::eofbit);
    return false;
  }
  // Drops the carriage return of a CR LF ending; the spare byte above means that a line of exactly
  // the limit still passes with one.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Lets no exception out: errors from argument reading, from handlers and from the operations they
// invoke all become answers. Nothing is rolled back, so what a command changed before it threw
// stays changed.
Json Console::run(const std::string& line) {
  try {
    if (line.size() > kMaxCommandLength)
      throw CommandError("the command is longer than " + std::to_string(kMaxCommandLength) + " bytes");
    ArgReader args(line);
    auto cmd = args.next();
    if (!cmd) throw CommandError("empty command");
    return dispatch(*cmd, args);
  } catch (const std::exception& e) {
    return Json{{"ok", false}, {"error", e.what()}};
  } catch (...) {
    return Json{{"ok", false}, {"error", "the command failed with an unknown exception"}};
  }
}

Json Console::dispatch(const std::string& cmd, Args& a) {
  if (cmd == "load") return cmdLoad(a);
  if (cmd == "seed") return cmdSeed(a);
  if (cmd == "screen") return cmdScreen(a);
  if (cmd == "step") return cmdStep(a);
  if (cmd == "touch") return cmdTouch(a);
  if (cmd == "axis") return cmdAxis(a);
  // Runs before the arguments are read, so it takes effect even when the command then fails. No
  // other command triggers it from here.
  if (cmd == "press" || cmd == "release" || cmd == "click" || cmd == "call") world_.startPending();
  if (cmd == "press" || cmd == "release" || cmd == "click") return cmdPointer(cmd, a);
  if (cmd == "call") return cmdCall(a);
  if (cmd == "get") return cmdGet(a);
  if (cmd == "set") return cmdSet(a);
  if (cmd == "find") return cmdFind(a);
  if (cmd == "tag") return cmdTag(a);
  if (cmd == "prefs") return cmdPrefs(a);
  if (cmd == "log") return cmdLog(a);
  if (cmd == "anim") return cmdAnim(a);
  if (cmd == "audio") return cmdAudio(a);
  if (cmd == "text") return cmdText(a);
  if (cmd == "time") return cmdTime(a);
  if (cmd == "timescale") return cmdTimescale(a);
  if (cmd == "quit") {
    // Tested before the flag is set, so "quit now" is an error and does not quit. A good quit
    // still returns a normal answer.
    noMore(a, "quit");
    quit_ = true;
    return ok();
  }
  throw CommandError("unknown command '" + cmd + "'");
}

// Turns a failed look-up into a failed command, so handlers can use the reference without a null
// test.
GameObject& Console::object(const std::string& path) const {
  GameObject* o = world_.findPath(path);
  if (!o) throw CommandError("no object at '" + path + "'");
  return *o;
}

// ---- scene, clock, random, screen

Json Console::cmdLoad(Args& a) {
  const char* usage = "load <file or index>";
  std::string target = need(a, "scene", usage);
  noMore(a, usage);
  if (target.size() > kMaxNameLength)
    throw CommandError("the scene name is longer than " + std::to_string(kMaxNameLength) + " bytes");
  std::string error, scene;
  if (!layers::loadScene(world_, target, scene, error)) throw CommandError(error);
  Json r = ok();
  // Reports the name that loadScene filled in, because the target may have been given as an index.
  r["scene"] = scene;
  return r;
}

Json Console::cmdSeed(Args& a) {
  const char* usage = "seed <n>";
  std::string s = need(a, "seed", usage);
  noMore(a, usage);
  uint64_t v = 0;
  // Parsed as unsigned instead of through parseInt, so the full range up to 18446744073709551615
  // is accepted. from_chars takes no minus sign for an unsigned type, so "-1" fails.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size())
    throw CommandError("seed must be a whole number from 0, not '" + s + "'");
  world_.random().seed(v);
  return ok();
}

Json Console::cmdScreen(Args& a) {
  const char* usage = "screen <w> <h>";
  int64_t w = parseInt(need(a, "width", usage), "width");
  int64_t h = parseInt(need(a, "height", usage), "height");
  noMore(a, usage);
  // The range is tested on the 64-bit values, before the casts to int below could cut them down.
  if (w <= 0 || h <= 0 || w > 100000 || h > 100000) throw CommandError("screen size must be positive pixels");
  world_.setScreenSize(static_cast<int>(w), static_cast<int>(h));
  return ok();
}

Json Console::cmdStep(Args& a) {
  const char* usage = "step [n] [dt]";
  int64_t n = 1;
  float dt = 1.0f / 60;
  // Both arguments are optional but positional: "step 10" runs ten frames of 1/60 s, and a frame
  // time can be given only after a count.
  if (auto s = a.next()) n = parseInt(*s, "frame count");
  if (auto s = a.next()) dt = parseFloat(*s, "frame time");
  noMore(a, usage);
  if (n < 0) throw CommandError("frame count must not be negative");
  if (n > kMaxStepFrames)
    throw CommandError("at most " + std::to_string(kMaxStepFrames) + " frames a step; split the run into several steps");
  if (dt < 0) throw CommandError("frame time must not be negative");
  // The quit request is tested before each frame, so a run can end early and still answer ok; the
  // frame number in the answer shows how far it got. A count of 0 steps nothing and just reports
  // the clock.
  for (int64_t i = 0; i < n && !world_.quitRequested(); ++i) world_.step(dt);
  Json r = ok();
  r["frame"] = world_.frameCount();
  r["time"] = world_.time();
  return r;
}

Json Console::cmdTime(Args& a) {
  noMore(a, "time");
  Json r = ok();
  r["frame"] = world_.frameCount();
  r["time"] = world_.time();
  r["timeScale"] = world_.timeScale();
  r["scene"] = world_.sceneName().empty() ? Json() : Json(world_.sceneName());
  return r;
}

Json Console::cmdTimescale(Args& a) {
  const char* usage = "timescale <s>";
  float s = parseFloat(need(a, "scale", usage), "time scale");
  noMore(a, usage);
  if (s < 0) throw CommandError("time scale must not be negative");
  world_.setTimeScale(s);
  Json r = ok();
  // Read back from the World instead of echoing s, so the answer shows the value now in force.
  r["timeScale"] = world_.timeScale();
  return r;
}

// ---- input and pointer

Json Console::cmdTouch(Args& a) {
  const char* usage = "touch <finger> <phase> <x> <y>";
  int64_t finger = parseInt(need(a, "finger", usage), "finger");
  std::string phase = need(a, "phase", usage);
  float x = parseFloat(need(a, "x", usage), "x");
  float y = parseFloat(need(a, "y", usage), "y");
  noMore(a, usage);
  if (finger < 0 || finger > 1000) throw CommandError("finger must be from 0 to 1000");
  std::string error;
  // The phase word is not checked here; if layers::touch refuses the call, its error text becomes
  // the answer.
  if (!layers::touch(world_, static_cast<int>(finger), phase, Vec2{x, y}, error)) throw CommandError(error);
  return ok();
}

Json Console::cmdAxis(Args& a) {
  const char* usage = "axis <name> <value>";
  // An unquoted axis name with blanks ("Mouse X") is taken whole: the value is the last word.
  std::vector<std::string> words;
  while (auto w = a.next()) words.push_back(*w);
  if (words.size() < 2) throw CommandError(std::string("missing arguments; usage: ") + usage);
  float v = parseFloat(words.back(), "axis value");
  std::string name = words[0];
  // Leaves out the last word, which is the value, and joins the others with one space. Several
  // blanks in a row therefore shrink to one unless the name is quoted.
  for (size_t i = 1; i + 1 < words.size(); ++i) name += " " + words[i];
  std::string error;
  if (!layers::axis(world_, name, v, error)) throw CommandError(error);
  return ok();
}

Json Console::cmdPointer(const std::string& cmd, Args& a) {
  std::string usage = cmd + " <path>";
  std::string path = need(a, "path", usage.c_str());
  noMore(a, usage.c_str());
  GameObject& o = object(path);
  // Here an empty string means success, unlike loadScene, touch and axis, which return a bool and
  // fill in an error.
  std::string error = layers::pointer(world_, cmd, o);
  if (!error.empty()) throw CommandError(error);
  return ok();
}

// ---- reflection

Json Console::cmdCall(Args& a) {
  const char* usage = "call <path> <Type>.<operation> [args]";
  std::string path = need(a, "path", usage);
  std::string op = need(a, "operation", usage);
  // Called only for its check; the halves are dropped, since invoke() takes the "Type.operation"
  // text whole.
  splitDot(op, usage);
  std::vector<Json> args;
  try {
    // The arguments are parsed before the object is looked up, so malformed ones are reported
    // first and nothing has been invoked by then.
    args = parseJsonArgs(a.rest());
  } catch (const std::runtime_error& e) {
    throw CommandError(e.what());
  }
  GameObject& o = object(path);
  Json value = world_.invoke(o, op, args);
  Json r = ok();
  r["value"] = value;
  return r;
}

namespace {
// Euler read-backs carry conversion noise (15.000001, 359.99997); a ten-thousandth of a degree
// is far below anything a script compares, and whole angles then read as written.
Json eulerJson(Vec3 e) {
  auto tidy = [](float a) {
    float r = std::round(a * 10000.0f) / 10000.0f;
    // 359.99997 rounds up to 360, which is the same angle as 0 and is reported as 0.
    return r >= 360.0f ? r - 360.0f : r;
  };
  return vecToJson(Vec3{tidy(e.x), tidy(e.y), tidy(e.z)});
}
}  // namespace

// Goes one level deep: components are listed by type name and children by path. A script can pass
// a child's path to the next get to descend further.
Json Console::describe(const GameObject& o) const {
  const Transform& t = o.transform();
  Json comps = Json::array();
  for (const auto& c : o.components()) comps.push_back(c->typeInfo().name);
  Json children = Json::array();
  for (const GameObject* c : o.children()) children.push_back(c->path());
  return Json{{"path", o.path()},
              {"name", o.name()},
              {"tag", o.tag()},
              {"layer", o.layer()},
              {"active", o.activeSelf()},
              {"activeInHierarchy", o.activeInHierarchy()},
              {"position", vecToJson(t.position())},
              {"rotation", eulerJson(t.eulerAngles())},
              {"localPosition", vecToJson(t.localPosition())},
              {"localRotation", eulerJson(t.localEulerAngles())},
              {"localScale", vecToJson(t.localScale())},
              {"components", comps},
              {"children", children}};
}

namespace {
Component& componentOf(World& w, GameObject& o, const std::string& type) {
  Component* c = o.getComponent(type);
  if (c) return *c;
  // Tells a mistyped type name from an object that simply lacks the component. "Component" and
  // "Behaviour" skip the registry test, so they get the second message even if they are not
  // registered.
  if (!w.types().find(type) && type != "Component" && type != "Behaviour")
    throw CommandError("unknown component type '" + type + "'");
  throw CommandError(o.path() + " has no " + type);
}

const FieldInfo& fieldOf(const Component& c, const std::string& type, const std::string& field) {
  for (const FieldInfo* f : c.typeInfo().allFields())
    if (f->name == field) return *f;
  throw CommandError(type + " has no field '" + field + "'");
}
}  // namespace

Json Console::cmdGet(Args& a) {
  const char* usage = "get <path> [<Type>.<field>]";
  std::string path = need(a, "path", usage);
  auto member = a.next();
  noMore(a, usage);
  GameObject& o = object(path);
  Json r = ok();
  // The object's description is answered under "object", while both forms that name a component
  // answer under "value".
  if (!member) {
    r["object"] = describe(o);
    return r;
  }
  // `get <path> <Type>` answers every field of that component at once.
  if (member->find('.') == std::string::npos) {
    r["value"] = fieldsOf(componentOf(world_, o, *member));
    return r;
  }
  auto [type, field] = splitDot(*member, usage);
  Component& c = componentOf(world_, o, type);
  r["value"] = fieldOf(c, type, field).get(c);
  return r;
}

Json Console::cmdSet(Args& a) {
  const char* usage =
      "set <path> <Type>.<field> <json> | set <path> "
      "active|position|rotation|localPosition|localRotation|localScale|tag|layer <json>";
  std::string path = need(a, "path", usage);
  std::string member = need(a, "field", usage);
  // The value is the raw rest of the line and must be JSON, so a string needs its quotes: set
  // /Crate tag "Enemy" works, and a bare Enemy is refused.
  std::string text = a.rest();
  GameObject& o = object(path);
  Json v = parseJsonValue(text, "value");
  try {
    // A dot in the member selects a component field; without one it must be one of the object's
    // own properties listed in the usage text.
    if (member.find('.') != std::string::npos) {
      auto [type, field] = splitDot(member, usage);
      Component& c = componentOf(world_, o, type);
      const FieldInfo& f = fieldOf(c, type, field);
      if (f.readOnly || !f.set) throw CommandError(type + "." + field + " is read-only");
      f.set(c, v, LoadContext(world_, &o));
      Json r = ok();
      // Read back through the getter, so the script sees what the component now holds even if the
      // setter altered the value.
      r["value"] = f.get(c);
      return r;
    }
    Transform& t = o.transform();
    if (member == "active") {
      if (!v.is_boolean()) throw CommandError("active takes true or false");
      o.setActive(v.get<bool>());
    } else if (member == "position") {
      t.setPosition(ArgTraits<Vec3>::from(v));  // colliders follow: the World notes the move
    } else if (member == "rotation") {
      // The three angles are turned into a quaternion and the answer turns them back, so the same
      // rotation may be reported with other angles than were given.
      t.setRotation(Quat::euler(ArgTraits<Vec3>::from(v)));
    } else if (member == "localPosition") {
      t.setLocalPosition(ArgTraits<Vec3>::from(v));
    } else if (member == "localRotation") {
      t.setLocalRotation(Quat::euler(ArgTraits<Vec3>::from(v)));
    } else if (member == "localScale") {
      t.setLocalScale(ArgTraits<Vec3>::from(v));
    } else if (member == "tag") {
      o.setTag(ArgTraits<std::string>::from(v));
    } else if (member == "layer") {
      int l = ArgTraits<int>::from(v);
      if (l < 0 || l > 31) throw CommandError("layer must be from 0 to 31");
      o.setLayer(l);
    } else {
      throw CommandError("unknown member '" + member + "'; usage: " + usage);
    }
  } catch (const FieldError& e) {
    // Puts the member's name in front of a value error. A CommandError thrown in the block is not
    // caught here and reaches run() as it is.
    throw CommandError(member + ": " + e.what());
  }
  Json r = ok();
  r["object"] = describe(o);
  return r;
}

Json Console::cmdFind(Args& a) {
  const char* usage = "find <name or path>";
  std::string what = need(a, "name", usage);
  noMore(a, usage);
  // Finding nothing is not a failure: the answer is ok with an empty list, whereas the commands
  // that go through object() fail on an unknown path.
  Json paths = Json::array();
  for (GameObject* o : world_.findAll(what)) paths.push_back(o->path());
  // A console path may pick one of same-named siblings ("/Row/Twin[2]"), which the World's
  // by-name look-up does not know.
  if (paths.empty() && !what.empty() && what[0] == '/' && what.find('[') != std::string::npos)
    if (GameObject* o = world_.findPath(what); o && o->activeInHierarchy()) paths.push_back(o->path());
  Json r = ok();
  r["paths"] = paths;
  return r;
}

Json Console::cmdTag(Args& a) {
  const char* usage = "tag <tag>";
  std::string tag = need(a, "tag", usage);
  noMore(a, usage);
  Json paths = Json::array();
  for (GameObject* o : world_.findGameObjectsWithTag(tag)) paths.push_back(o->path());
  Json r = ok();
  r["paths"] = paths;
  return r;
}

// ---- preferences

Json Console::cmdPrefs(Args& a) {
  const char* usage = "prefs get <key> | prefs setint|setfloat|setstring <key> <value> | prefs clear";
  std::string sub = need(a, "sub-command", usage);
  Preferences& p = world_.prefs();
  // A change the store did not save is an error, though the session keeps it.
  auto saved = [&p](bool ok) {
    if (!ok) throw CommandError(p.lastWriteError().empty() ? "the preference store did not save the change"
                                                            : p.lastWriteError());
    // The parameter hides the ok() helper inside this lambda, so the answer is spelled out.
    return Json{{"ok", true}};
  };
  // Handled before the key is read, because clear is the one sub-command that takes none.
  if (sub == "clear") {
    noMore(a, usage);
    return saved(p.clear());
  }
  std::string key = need(a, "key", usage);
  if (sub == "get") {
    noMore(a, usage);
    Json r = ok();
    auto v = p.get(key);
    if (!v) {
      // A missing key is a normal answer with null for value and type, which keeps it apart from a
      // stored empty string.
      r["value"] = nullptr;
      r["type"] = nullptr;
    } else if (auto* i = std::get_if<int>(&*v)) {
      r["value"] = *i;
      r["type"] = "int";
    } else if (auto* f = std::get_if<float>(&*v)) {
      r["value"] = *f;
      r["type"] = "float";
    } else {
      r["value"] = std::get<std::string>(*v);
      r["type"] = "string";
    }
    return r;
  }
  // The value is the rest of the line as written: `prefs setstring Lang RU` stores RU.
  std::string value = a.rest();
  // Quotes are not removed, and with nothing after the key an empty string is stored.
  if (sub == "setstring") return saved(p.setString(key, value));
  if (sub == "setint") {
    int64_t v = parseInt(value, "value");
    // Tested while the value still has 64 bits; after the cast an overflow could no longer be
    // seen.
    if (v < INT32_MIN || v > INT32_MAX) throw CommandError("value is out of the int range");
    return saved(p.setInt(key, static_cast<int>(v)));
  }
  if (sub == "setfloat") return saved(p.setFloat(key, parseFloat(value, "value")));
  throw CommandError("unknown prefs sub-command '" + sub + "'; usage: " + usage);
}

// ---- log and presentation

Json Console::cmdLog(Args& a) {
  // Comes before takeNew(), so a mistyped command does not use up entries that the next log would
  // have shown.
  noMore(a, "log");
  // Both lists hold the same entries in the same order: lines has the bare text, entries adds the
  // frame and level.
  Json lines = Json::array(), entries = Json::array();
  for (const LogEntry& e : world_.log().takeNew()) {
    lines.push_back(e.text);
    entries.push_back({{"frame", e.frame}, {"level", logLevelName(e.level)}, {"text", e.text}});
  }
  Json r = ok();
  r["lines"] = lines;
  r["entries"] = entries;
  return r;
}

namespace {
// Gives a hint for the error text only when the type is not registered at all; otherwise the
// object merely lacks the component and the result is empty.
std::string missingLayer(const World& w, const char* type, const char* area) {
  return w.types().find(type) ? "" : std::string(" (the ") + area + " layer is not built yet)";
}

// Reads a field by name, so the console needs no knowledge of the component's class. A null
// component and an unknown field both give the fallback, never an error.
Json fieldOr(const Component* c, const char* name, Json fallback) {
  if (!c) return fallback;
  for (const FieldInfo* f : c->typeInfo().allFields())
    if (f->name == name) return f->get(*c);
  return fallback;
}
}  // namespace

Json Console::cmdAnim(Args& a) {
  const char* usage = "anim <path>";
  std::string path = need(a, "path", usage);
  noMore(a, usage);
  GameObject& o = object(path);
  Component* machine = o.getComponent("Animator");
  Component* player = o.getComponent("Animation");
  if (!machine && !player) {
    throw CommandError(path + " has no Animator or Animation" + missingLayer(world_, "Animator", "present"));
  }
  // The histories hand out what is new since the previous query, which is this command's
  // contract: one component lives under one path.
  Json played = Json::array();
  // Clips from both components go into one list, the Animator's first, so the order across the two
  // says nothing about time.
  if (machine)
    for (auto& n : layers::takeNewPlayed(*machine)) played.push_back(n);
  if (player)
    for (auto& n : layers::takeNewPlayed(*player)) played.push_back(n);
  Json r = ok();
  Json state = fieldOr(machine, "state", Json());
  r["state"] = state == "" ? Json() : state;  // a machine that never played is in no state
  r["clip"] = player ? layers::currentClip(*player) : Json();
  // Speaks for the Animation component alone: an object with only an Animator answers false here
  // and null for clip.
  r["playing"] = fieldOr(player, "isPlaying", false);
  r["played"] = played;
  return r;
}

Json Console::cmdAudio(Args& a) {
  const char* usage = "audio <path>";
  std::string path = need(a, "path", usage);
  noMore(a, usage);
  GameObject& o = object(path);
  Component* src = o.getComponent("AudioSource");
  if (!src) throw CommandError(path + " has no AudioSource" + missingLayer(world_, "AudioSource", "present"));
  Json oneShots = Json::array();
  // Takes the new one-shots out of the source's history, so a second query lists only those played
  // since.
  for (auto& n : layers::takeNewOneShots(*src)) oneShots.push_back(n);
  Json r = ok();
  r["clip"] = fieldOr(src, "clip", Json());
  r["playing"] = fieldOr(src, "isPlaying", false);
  r["volume"] = fieldOr(src, "volume", Json());
  r["enabled"] = src->enabled();
  r["oneShots"] = oneShots;
  return r;
}

Json Console::cmdText(Args& a) {
  const char* usage = "text <path>";
  std::string path = need(a, "path", usage);
  noMore(a, usage);
  GameObject& o = object(path);
  Component* t = o.getComponent("Text");
  // Text wins when an object has both, and TextMesh is then not reported.
  if (!t) t = o.getComponent("TextMesh");
  if (!t) throw CommandError(path + " has no Text or TextMesh" + missingLayer(world_, "Text", "ui"));
  Json r = ok();
  r["text"] = fieldOr(t, "text", "");
  r["enabled"] = t->enabled();
  r["bold"] = fieldOr(t, "bold", false);
  return r;
}

}  // namespace outpost
