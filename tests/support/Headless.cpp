/*
 * Runs the game binary through the shell in a private temporary folder and hands back what it
 * printed. `runHeadless` saves the script, builds the command, waits for it to end and reads both
 * redirected streams into a `HeadlessRun`, whose `answers` parses the output lines as JSON on
 * request.
 */
#include "tests/support/Headless.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace outpost::test {

ScratchDir::ScratchDir(const std::string& prefix) {
  std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the X's inside the buffer itself, so `tmpl` holds the real folder name only
  // after this call.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder for " + prefix);
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload does not report failure by throwing, which from a destructor would end
  // the test program.
  fs::remove_all(path_, ec);
}

std::string readTextFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<nlohmann::json> HeadlessRun::answers() const {
  std::vector<nlohmann::json> out;
  for (const auto& l : lines) {
    auto j = nlohmann::json::parse(l, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not a JSON line: " << l;
    // A bad line still takes a slot, as null, so that answer i belongs to line i.
    out.push_back(j.is_discarded() ? nlohmann::json() : j);
  }
  return out;
}

HeadlessRun runHeadless(const std::string& script, const HeadlessOptions& o) {
  ScratchDir dir("outpost-run");
  const fs::path scriptFile = dir.path() / "script.txt", out = dir.path() / "out.txt", err = dir.path() / "err.txt";
  std::ofstream(scriptFile, std::ios::binary) << script;
  const std::string content = o.content.empty() ? std::string(OUTPOST_SOURCE_DIR) + "/content" : o.content;
  const std::string prefs = o.prefsFile.empty() ? (dir.path() / "prefs.db").string() : o.prefsFile;
  // Paths are quoted against spaces; `o.args` stays bare so that the shell splits it into separate
  // options.
  std::string cmd = std::string("'") + OUTPOST_BINARY + "' --headless --content '" + content + "' --prefs '" + prefs +
                    "' " + o.args;
  cmd += o.viaStdin ? " < '" + scriptFile.string() + "'" : " --script '" + scriptFile.string() + "' < /dev/null";
  cmd += " > '" + out.string() + "' 2> '" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  HeadlessRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Both files must be read before returning, because `dir` deletes them when it goes out of
  // scope.
  std::istringstream lines(readTextFile(out));
  for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
  r.err = readTextFile(err);
  return r;
}

std::vector<nlohmann::json> strictAnswers(const std::string& script, int seed) {
  HeadlessOptions o;
  o.args = "--strict --seed " + std::to_string(seed);
  return runHeadless(script, o).answers();
}

}  // namespace outpost::test
