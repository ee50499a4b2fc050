#pragma once
// Console scripts that carry the expected answer under each command, run through the real
// binary. Script lines the binary skips (they start with '#') carry the expectations:
//   #! <options>            extra command-line options (several lines add up)
//   #! status <n>           the exit status the run must end with (default 0)
//   #! prefs-file <text>    the preference file holds <text> before the run (a damaged store)
//   #> <json object>        the previous command's answer holds these members (see matchesPattern)
//   #= <line>               the previous command's answer is exactly this line
// "@SCENES@" in a command stands for the absolute path of the scenes folder. Every command must
// carry an expectation, so that no answer goes unchecked.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace outpost::test {

// `expected` is a pattern for `actual`: an object's listed members must be present and match
// (others may follow); arrays match element by element and in length; numbers match to 1e-3
// (the engine computes in single precision), or to t for {"near": x, "tol": t}; a member named
// "key~" holds a text that the string `key` must contain; a string "~text" matches any string
// that contains text (names with a random part). `why` says where a mismatch is.
bool matchesPattern(const nlohmann::json& expected, const nlohmann::json& actual, const std::string& at,
                    std::string& why);

struct ScriptCheck {
  std::filesystem::path folder;  // holds scripts/ and, unless `content` is given, scenes/
  std::string prefsFile;         // the run's preference store
  bool errorsInLogFail = false;  // an error-level entry in a `log` answer fails the check
  std::filesystem::path content;  // the content root; empty: folder/scenes
};

// Runs folder/scripts/<file> and checks every answer against its expectations (gtest failures).
void checkExpectationScript(const ScriptCheck& check, const std::string& file);

}  // namespace outpost::test
