/*
 * Turns one console script into gtest checks. The text is parsed into commands, each holding the
 * expectations written under it, and the whole text, comment lines included, is then fed to the
 * binary. Answers are paired with commands by position alone, so the number of answer lines is
 * settled before any is compared. The recursive pattern matcher judges each parsed answer and
 * reports the first mismatch with its path.
 */
#include "tests/support/ExpectationScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "tests/support/Headless.h"

namespace outpost::test {

using Json = nlohmann::json;

namespace {

struct Command {
  // Counted from 1 over all script lines, comments and blanks included, so failure messages point
  // at the right place.
  int line = 0;
  std::string text;
  std::vector<Json> expect;        // members the answer must hold
  std::vector<std::string> exact;  // the answer's exact text
};

struct Script {
  std::string options;
  int status = 0;
  std::optional<std::string> prefsFile;
  std::vector<Command> commands;
};

// A line of only blanks gives "", and the early return keeps substr from throwing on npos.
// Stripping '\r' lets scripts with CRLF endings parse alike: "  quit\r" has b = 2 and its last
// kept character at 5, so 4 characters remain.
std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// An expectation belongs to the nearest command above it, so one that comes first throws.
// Malformed JSON or a status that is not a number throws too.
Script parseScript(const std::string& text, const std::string& name) {
  Script s;
  std::istringstream in(text);
  int n = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++n;
    std::string l = trimmed(raw);
    auto where = [&] { return name + ":" + std::to_string(n); };
    // The three markers are tested before the plain '#' case, since they begin with '#' as well;
    // "# note" matches none of them and is dropped.
    if (l.rfind("#!", 0) == 0) {
      std::string d = trimmed(l.substr(2));
      if (d.rfind("status ", 0) == 0)
        s.status = std::stoi(d.substr(7));
      else if (d.rfind("prefs-file ", 0) == 0)
        s.prefsFile = d.substr(11);
      else
        s.options += " " + d;
    } else if (l.rfind("#>", 0) == 0) {
      if (s.commands.empty()) throw std::runtime_error(where() + ": expectation before any command");
      s.commands.back().expect.push_back(Json::parse(l.substr(2)));
    } else if (l.rfind("#=", 0) == 0) {
      if (s.commands.empty()) throw std::runtime_error(where() + ": expectation before any command");
      s.commands.back().exact.push_back(trimmed(l.substr(2)));
    } else if (!l.empty() && l[0] != '#') {
      s.commands.push_back(Command{n, raw, {}, {}});
    }
  }
  return s;
}

}  // namespace

// `at` grows by "/key" or "/index" at each level, and `why` is written only on a mismatch.
bool matchesPattern(const Json& expected, const Json& actual, const std::string& at, std::string& why) {
  // Only an object with exactly these two members is a tolerance; a third member makes it an
  // ordinary object pattern. With near 2 and tol 0.5, both 1.5 and 2.5 still match.
  if (expected.is_object() && expected.size() == 2 && expected.contains("near") && expected.contains("tol")) {
    if (actual.is_number() &&
        std::fabs(actual.get<double>() - expected["near"].get<double>()) <= expected["tol"].get<double>())
      return true;
    why = at + ": expected " + expected["near"].dump() + " +- " + expected["tol"].dump() + ", got " + actual.dump();
    return false;
  }
  if (expected.is_object()) {
    if (!actual.is_object()) {
      why = at + ": expected an object, got " + actual.dump();
      return false;
    }
    for (auto& [k, v] : expected.items()) {
      // The size test leaves a member named just "~" as an ordinary key. {"name~": "Cube"} accepts
      // a `name` of "Cube 12".
      if (k.size() > 1 && k.back() == '~') {
        std::string key = k.substr(0, k.size() - 1);
        if (!actual.contains(key) || !actual[key].is_string() ||
            actual[key].get<std::string>().find(v.get<std::string>()) == std::string::npos) {
          why = at + "/" + key + ": expected text containing " + v.dump() + ", got " +
                (actual.contains(key) ? actual[key].dump() : "nothing");
          return false;
        }
        continue;
      }
      // `actual` is const, and operator[] on a const object must not be given a missing key, so
      // presence is checked first.
      if (!actual.contains(k)) {
        why = at + "/" + k + ": missing";
        return false;
      }
      if (!matchesPattern(v, actual[k], at + "/" + k, why)) return false;
    }
    return true;
  }
  if (expected.is_array()) {
    // Equal sizes are established here, which keeps actual[i] in range below.
    if (!actual.is_array() || actual.size() != expected.size()) {
      why = at + ": expected " + expected.dump() + ", got " + actual.dump();
      return false;
    }
    for (size_t i = 0; i < expected.size(); ++i)
      if (!matchesPattern(expected[i], actual[i], at + "/" + std::to_string(i), why)) return false;
    return true;
  }
  if (expected.is_string() && expected.get<std::string>().rfind("~", 0) == 0) {
    if (actual.is_string() &&
        actual.get<std::string>().find(expected.get<std::string>().substr(1)) != std::string::npos)
      return true;
    why = at + ": expected text containing " + expected.dump() + ", got " + actual.dump();
    return false;
  }
  // Numbers compare as doubles, so an integer 1 matches 1.0004, while 1.002 falls through to the
  // mismatch text.
  if (expected.is_number() && actual.is_number()) {
    if (std::fabs(expected.get<double>() - actual.get<double>()) <= 1e-3) return true;
  } else if (expected == actual) {
    return true;
  }
  why = at + ": expected " + expected.dump() + ", got " + actual.dump();
  return false;
}


void checkExpectationScript(const ScriptCheck& check, const std::string& file) {
  SCOPED_TRACE(file);
  const std::string text = readTextFile(check.folder / "scripts" / file);
  ASSERT_FALSE(text.empty()) << "no script " << file;
  Script s = parseScript(text, file);
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the binary starts.
  if (s.prefsFile) std::ofstream(check.prefsFile, std::ios::binary) << *s.prefsFile;
  std::string commands = text;
  const std::string token = "@SCENES@";
  for (size_t at = commands.find(token); at != std::string::npos; at = commands.find(token, at))
    commands.replace(at, token.size(), (check.folder / "scenes").string());
  HeadlessOptions o;
  o.content = (check.content.empty() ? check.folder / "scenes" : check.content).string();
  o.args = s.options;
  o.prefsFile = check.prefsFile;
  HeadlessRun r = runHeadless(commands, o);
  EXPECT_EQ(r.status, s.status) << r.err.substr(0, 4000);
  // Sanitizer reports fail the check even when the exit status is the expected one.
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
  // A strict run that fails ends early, a quit ends it; else every command is answered.
  size_t expectedLines = s.commands.size();
  for (size_t i = 0; i < s.commands.size(); ++i) {
    const Command& c = s.commands[i];
    // Refusal is read from the expectations, not the answers. With status 1 and five commands, an
    // expected "ok": false on the third makes three answers due.
    bool refused = std::any_of(c.expect.begin(), c.expect.end(),
                               [](const Json& e) { return e.contains("ok") && e["ok"] == false; });
    if (trimmed(c.text) == "quit" || (refused && s.status == 1)) {  // the run ends there
      expectedLines = i + 1;
      break;
    }
  }
  // A wrong count ends the check here, as the loop below indexes commands by answer number.
  ASSERT_EQ(r.lines.size(), expectedLines) << "answers: " << r.lines.size() << "\n" << r.err.substr(0, 4000);
  for (size_t i = 0; i < r.lines.size(); ++i) {
    const Command& c = s.commands[i];
    const std::string where = file + ":" + std::to_string(c.line) + " `" + trimmed(c.text) + "`";
    EXPECT_FALSE(c.expect.empty() && c.exact.empty()) << where << ": the command has no expectation";
    Json answer;
    try {
      answer = Json::parse(r.lines[i]);
    } catch (const std::exception&) {
      ADD_FAILURE() << where << ": the answer is not JSON: " << r.lines[i];
      continue;
    }
    ASSERT_TRUE(answer.is_object() && answer.contains("ok") && answer["ok"].is_boolean()) << where << r.lines[i];
    // Every refusal needs a non-empty error text, whether or not the script expects one.
    if (!answer["ok"].get<bool>()) {
      EXPECT_TRUE(answer.contains("error") && answer["error"].is_string() &&
                  !answer["error"].get<std::string>().empty())
          << where << ": a refusal without an error text: " << r.lines[i];
    }
    // A behaviour that throws or meets an empty reference logs an error: none is expected
    // from a scene that sets every field the behaviours use.
    if (check.errorsInLogFail && trimmed(c.text) == "log" && answer.contains("entries")) {
      for (const Json& entry : answer["entries"]) {
        EXPECT_NE(entry.value("level", ""), "error") << where << ": " << entry.dump();
      }
    }
    for (const Json& e : c.expect) {
      std::string why;
      EXPECT_TRUE(matchesPattern(e, answer, "", why)) << where << "\n  " << why << "\n  answer: " << r.lines[i];
    }
    // Compared with the raw answer line, so member order and number formatting count here.
    for (const std::string& e : c.exact) EXPECT_EQ(r.lines[i], e) << where;
  }
}

}  // namespace outpost::test
