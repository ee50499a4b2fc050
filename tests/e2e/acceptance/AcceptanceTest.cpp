// The game's behaviours as an outside tester sees them: small scenes of our own under scenes/
// set the behaviours' fields, scripts under scripts/ drive them through the real binary, and each
// command's answer is checked against the expectation written under it.
//
// Script lines the binary skips (they start with '#') carry the expectations:
//   #! <options>            extra command-line options (several lines add up)
//   #! status <n>           the exit status the run must end with (default 0)
//   #! prefs-file <text>    the preference file holds <text> before the run (a damaged store)
//   #> <json object>        the previous command's answer holds these members (see matches())
//   #= <line>               the previous command's answer is exactly this line
// "@SCENES@" in a command stands for the absolute path of the scenes folder.
// Every command must carry an expectation, so that no answer goes unchecked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Headless.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const fs::path kHere = fs::path(OUTPOST_SOURCE_DIR) / "tests/e2e/acceptance";

struct Command {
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

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

Script parseScript(const std::string& text, const std::string& name) {
  Script s;
  std::istringstream in(text);
  int n = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++n;
    std::string l = trimmed(raw);
    auto where = [&] { return name + ":" + std::to_string(n); };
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

// `expected` is a pattern for `actual`: an object's listed members must be present and match
// (others may follow); arrays match element by element and in length; numbers match to 1e-3
// (the engine computes in single precision), or to t for {"near": x, "tol": t}; a member named
// "key~" holds a text that the string `key` must contain; a string "~text" matches any string
// that contains text (names with a random part).
bool matches(const Json& expected, const Json& actual, const std::string& at, std::string& why) {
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
      if (!actual.contains(k)) {
        why = at + "/" + k + ": missing";
        return false;
      }
      if (!matches(v, actual[k], at + "/" + k, why)) return false;
    }
    return true;
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) {
      why = at + ": expected " + expected.dump() + ", got " + actual.dump();
      return false;
    }
    for (size_t i = 0; i < expected.size(); ++i)
      if (!matches(expected[i], actual[i], at + "/" + std::to_string(i), why)) return false;
    return true;
  }
  if (expected.is_string() && expected.get<std::string>().rfind("~", 0) == 0) {
    if (actual.is_string() &&
        actual.get<std::string>().find(expected.get<std::string>().substr(1)) != std::string::npos)
      return true;
    why = at + ": expected text containing " + expected.dump() + ", got " + actual.dump();
    return false;
  }
  if (expected.is_number() && actual.is_number()) {
    if (std::fabs(expected.get<double>() - actual.get<double>()) <= 1e-3) return true;
  } else if (expected == actual) {
    return true;
  }
  why = at + ": expected " + expected.dump() + ", got " + actual.dump();
  return false;
}

class Acceptance : public ::testing::Test {
 protected:
  // Every run gets a fresh preference store (runHeadless's own), so runs never share state.
  outpost::test::HeadlessRun run(const std::string& scriptText, const std::string& options) {
    std::string text = scriptText;
    const std::string token = "@SCENES@";
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
      text.replace(at, token.size(), (kHere / "scenes").string());
    outpost::test::HeadlessOptions o;
    o.content = (kHere / "scenes").string();
    o.args = options;
    if (prefsText_) {
      o.prefsFile = (scratch_.path() / "prefs.db").string();
      std::ofstream(o.prefsFile, std::ios::binary) << *prefsText_;
    }
    return outpost::test::runHeadless(text, o);
  }

  // Runs one script file and checks every answer against its expectations.
  void check(const std::string& file) {
    SCOPED_TRACE(file);
    const std::string text = outpost::test::readTextFile(kHere / "scripts" / file);
    ASSERT_FALSE(text.empty()) << "no script " << file;
    Script s = parseScript(text, file);
    prefsText_ = s.prefsFile;
    outpost::test::HeadlessRun r = run(text, s.options);
    EXPECT_EQ(r.status, s.status) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
    // A strict run that fails ends early, a quit ends it; else every command is answered.
    size_t expectedLines = s.commands.size();
    for (size_t i = 0; i < s.commands.size(); ++i) {
      const Command& c = s.commands[i];
      bool refused = std::any_of(c.expect.begin(), c.expect.end(),
                                 [](const Json& e) { return e.contains("ok") && e["ok"] == false; });
      if (trimmed(c.text) == "quit" || (refused && s.status == 1)) {  // the run ends there
        expectedLines = i + 1;
        break;
      }
    }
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
      if (!answer["ok"].get<bool>()) {
        EXPECT_TRUE(answer.contains("error") && answer["error"].is_string() &&
                    !answer["error"].get<std::string>().empty())
            << where << ": a refusal without an error text: " << r.lines[i];
      }
      // A behaviour that throws or meets an empty reference logs an error: none is expected
      // from a scene that sets every field the behaviours use.
      if (trimmed(c.text) == "log" && answer.contains("entries")) {
        for (const Json& entry : answer["entries"]) {
          EXPECT_NE(entry.value("level", ""), "error") << where << ": " << entry.dump();
        }
      }
      for (const Json& e : c.expect) {
        std::string why;
        EXPECT_TRUE(matches(e, answer, "", why)) << where << "\n  " << why << "\n  answer: " << r.lines[i];
      }
      for (const std::string& e : c.exact) EXPECT_EQ(r.lines[i], e) << where;
    }
  }

  outpost::test::ScratchDir scratch_{"outpost-accept"};
  std::optional<std::string> prefsText_;
};

TEST_F(Acceptance, HubFireCooldownEmptyPistolAndLowering) { check("hub_fire.txt"); }
TEST_F(Acceptance, HubReloadAndSwitchWaits) { check("hub_waits.txt"); }
TEST_F(Acceptance, HubSharedTimerPlayTimeCameraAndPausedRun) { check("hub_shared_timer.txt"); }
TEST_F(Acceptance, MonsterSightReachesExactly150) { check("monster_sight.txt"); }
TEST_F(Acceptance, MonsterBlowsTimerCarriedOverAndDeathBelowZero) { check("monster_blows.txt"); }
TEST_F(Acceptance, MonsterStunNotExtendedAndDeathAtExactlyZero) { check("monster_stun_death.txt"); }
TEST_F(Acceptance, SpawnerWavesCapsLimitAndTwoCounters) { check("spawner.txt"); }
TEST_F(Acceptance, PauseFreezesTimersWaterDeathAndRestarts) { check("pause_death.txt"); }
TEST_F(Acceptance, WalkingStickSidesThresholdsAndPushBack) { check("movement.txt"); }
TEST_F(Acceptance, LookDragPitchRules) { check("look.txt"); }
TEST_F(Acceptance, WeaponHeadBodyImpactMissAndRateGate) { check("weapon.txt"); }
TEST_F(Acceptance, OrbitCameraObstaclesHidingAndLimits) { check("orbit.txt"); }
TEST_F(Acceptance, WeaponAndHubOperationsByName) { check("operations.txt"); }

// The expectations above are only as good as the matcher that reads them.
TEST(AcceptanceMatcher, ReadsExpectationsAsPatterns) {
  struct Case {
    const char* expected;
    const char* actual;
    bool match;
  };
  const Case cases[] = {
      {R"({"ok": true})", R"({"ok": true, "frame": 3})", true},
      {R"({"ok": true})", R"({"ok": false, "error": "x"})", false},
      {R"({"frame": 3})", R"({"ok": true})", false},
      {R"({"v": [1, 2, 3]})", R"({"v": [1.0004, 2, 3]})", true},
      {R"({"v": [1, 2, 3]})", R"({"v": [1.01, 2, 3]})", false},
      {R"({"v": [1, 2]})", R"({"v": [1, 2, 3]})", false},
      {R"({"v": null})", R"({"v": 0})", false},
      {R"({"v": "a"})", R"({"v": "ab"})", false},
      {R"({"error~": "no object"})", R"({"error": "there is no object at /X"})", true},
      {R"({"error~": "no object"})", R"({"error": "unknown command"})", false},
      {R"({"o": {"tag": "A"}})", R"({"o": {"tag": "A", "layer": 0}})", true},
      {R"({"v": true})", R"({"v": 1})", false},
      {R"({"v": {"near": 2, "tol": 0.5}})", R"({"v": 2.4})", true},
      {R"({"v": {"near": 2, "tol": 0.5}})", R"({"v": 2.6})", false},
      {R"({"paths": ["~/Ammo_"]})", R"({"paths": ["/Ammo_4170220"]})", true},
      {R"({"paths": ["~/Ammo_"]})", R"({"paths": ["/Monster"]})", false},
      {R"({"paths": ["~/Ammo_"]})", R"({"paths": ["/Ammo_1", "/Ammo_2"]})", false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(matches(Json::parse(c.expected), Json::parse(c.actual), "", why), c.match)
        << c.expected << " vs " << c.actual;
  }
}

}  // namespace
