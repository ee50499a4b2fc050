// Monsters against a player who does nothing, through the real binary on the shipped arena:
// the first wave walks up and strikes until he dies, which leaves the hub in its death state
// and "DIE" in the log; the death menu's restart brings a fresh scene 0.
#include <gtest/gtest.h>

#include "tests/support/Headless.h"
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

TEST(MonsterKill, StandingStillTheFirstWaveKillsThePlayer) {
  auto a = outpost::test::strictAnswers(
      outpost::test::readTextFile(fs::path(OUTPOST_SOURCE_DIR) / "tests/e2e/scripts/monster_kill.txt"), 7);
  // Answers 1 to 3 send the squad away.
  ASSERT_EQ(a.size(), 19u) << (a.empty() ? Json() : a.back()).dump();
  for (const Json& answer : a) ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();

  EXPECT_LT(a[5]["value"].get<float>(), 0);
  EXPECT_TRUE(a[6]["object"]["active"].get<bool>());   // btn_D
  EXPECT_TRUE(a[7]["object"]["active"].get<bool>());   // btnDie
  EXPECT_FALSE(a[8]["object"]["active"].get<bool>());  // the pulse is hidden
  EXPECT_FALSE(a[9]["object"]["active"].get<bool>());  // and the fire button
  EXPECT_EQ(a[10]["state"], "DIE");
  EXPECT_FALSE(a[11]["value"].get<bool>());
  EXPECT_FALSE(a[12]["value"].get<bool>());

  int die = 0, blows = 0;
  for (const Json& e : a[13]["entries"]) {
    die += e["text"] == "DIE";
    blows += e["text"] == "ATTACK NOW";
  }
  EXPECT_GE(die, 1);
  EXPECT_GT(blows, 6);  // at most 15 a blow: seven at the very least to go below zero

  EXPECT_EQ(a[16]["value"].get<float>(), 100);          // a new hub after the restart
  EXPECT_FALSE(a[17]["object"]["active"].get<bool>());  // its death screen hidden
  EXPECT_EQ(a[18]["timeScale"].get<float>(), 1);
}

}  // namespace
