#pragma once
// Runs the real binary's automation console on a script, as the end-to-end tests do.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace outpost::test {

// A fresh folder below the system's temporary folder, removed with its contents.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "outpost-e2e");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct HeadlessOptions {
  std::string content;    // the content root; empty: the repository's content/
  std::string args;       // further options, e.g. "--strict --seed 7"
  std::string prefsFile;  // empty: a fresh store for this run only
  bool viaStdin = false;  // pipe the script to standard input instead of --script
};

struct HeadlessRun {
  int status = -1;                 // the binary's exit status (-1: it did not exit normally)
  std::vector<std::string> lines;  // standard output, a line each
  std::string err;                 // standard error
  // The lines as JSON; a line that is not JSON fails the calling test.
  std::vector<nlohmann::json> answers() const;
};

HeadlessRun runHeadless(const std::string& script, const HeadlessOptions& options = {});
// The answers of a --strict run on the shipped content with a fresh store and the given seed.
std::vector<nlohmann::json> strictAnswers(const std::string& script, int seed);
std::string readTextFile(const std::filesystem::path& file);

}  // namespace outpost::test
