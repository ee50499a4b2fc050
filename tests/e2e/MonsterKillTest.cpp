// Monsters against a player who does nothing, through the real binary on the shipped arena:
// the first wave walks up and strikes until he dies, which leaves the hub in its death state
// and "DIE" in the log; the death menu's restart brings a fresh level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

std::vector<Json> runScriptFile(const fs::path& script) {
  fs::path dir = fs::temp_directory_path() / ("outpost-monsters-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string cmd = std::string("'") + OUTPOST_BINARY + "' --headless --strict --seed 7 --content '" +
                    OUTPOST_SOURCE_DIR + "/content' --prefs '" + (dir / "p.db").string() + "' --script '" +
                    script.string() + "' < /dev/null 2>/dev/null";
  std::vector<Json> out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::string line;
    for (int ch; (ch = fgetc(p)) != EOF;) {
      if (ch != '\n') {
        line += static_cast<char>(ch);
        continue;
      }
      out.push_back(Json::parse(line));
      line.clear();
    }
    pclose(p);
  }
  fs::remove_all(dir);
  return out;
}

TEST(MonsterKill, StandingStillTheFirstWaveKillsThePlayer) {
  auto a = runScriptFile(fs::path(OUTPOST_SOURCE_DIR) / "tests/e2e/scripts/monster_kill.txt");
  ASSERT_EQ(a.size(), 16u) << (a.empty() ? Json() : a.back()).dump();
  for (const Json& answer : a) ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();

  EXPECT_LT(a[2]["value"].get<float>(), 0);
  EXPECT_TRUE(a[3]["object"]["active"].get<bool>());   // btn_D
  EXPECT_TRUE(a[4]["object"]["active"].get<bool>());   // btnDie
  EXPECT_FALSE(a[5]["object"]["active"].get<bool>());  // the pulse is hidden
  EXPECT_FALSE(a[6]["object"]["active"].get<bool>());  // and the fire button
  EXPECT_EQ(a[7]["state"], "DIE");
  EXPECT_FALSE(a[8]["value"].get<bool>());
  EXPECT_FALSE(a[9]["value"].get<bool>());

  int die = 0, blows = 0;
  for (const Json& e : a[10]["entries"]) {
    die += e["text"] == "DIE";
    blows += e["text"] == "ATTACK NOW";
  }
  EXPECT_GE(die, 1);
  EXPECT_GT(blows, 6);  // at most 15 a blow: seven at the very least to go below zero

  EXPECT_EQ(a[13]["value"].get<float>(), 100);          // a new hub after the restart
  EXPECT_FALSE(a[14]["object"]["active"].get<bool>());  // its death screen hidden
  EXPECT_EQ(a[15]["timeScale"].get<float>(), 1);
}

}  // namespace
