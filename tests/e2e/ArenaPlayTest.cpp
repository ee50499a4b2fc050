// The arena's player and hub through the real binary: aim, fire at a monster until it dies,
// check the kill is counted and its box dropped, reload, switch guns.
#include <gtest/gtest.h>

#include "tests/support/Headless.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

TEST(ArenaPlay, AimFireKillReloadSwitch) {
  const std::string duel = std::string(OUTPOST_SOURCE_DIR) + "/tests/e2e/fixtures/arena_duel.json";
  std::string s = "load " + duel + "\n" +
                  "set /Monster_1 Monster.speed_monster 0\n"
                  "set /Monster_1 HeathController.AmmoBox \"$DuelAmmo\"\n"
                  "step 30\n"
                  "click /UI/Ready\n"
                  "press /UI/Fire\n"
                  "step 330\n"  // a magazine of 12 at 0.45 s
                  "release /UI/Fire\n"
                  "get /Monster_1 HeathController.DIE\n"  // 8
                  "get /UI UIControl.CountKill\n"         // 9
                  "prefs get Kill\n"                      // 10
                  "find /Monster_1\n"                     // 11
                  "tag Ammo\n"                            // 12
                  "text /UI/Ammo\n"                       // 13
                  "click /UI/Reload\n"
                  "step 100\n"
                  "text /UI/Ammo\n"  // 16
                  "click /UI/Ready\n"
                  "click /UI/Switch\n"
                  "step 100\n"                          // the lowering's cooldown shares the switch wait's timer
                  "get /UI UIControl.weapon_berreta\n"  // 20
                  "step 900\n"
                  "find /Monster_1\n";  // 22
  auto a = outpost::test::strictAnswers(s, 7);
  ASSERT_EQ(a.size(), 23u) << (a.empty() ? Json() : a.back()).dump();
  for (auto& j : a) EXPECT_TRUE(j["ok"].get<bool>()) << j.dump();
  EXPECT_EQ(a[8]["value"], true);
  EXPECT_EQ(a[9]["value"], 1);
  EXPECT_EQ(a[10]["value"], 1);
  EXPECT_EQ(a[10]["type"], "int");
  EXPECT_EQ(a[11]["paths"].size(), 1u);  // the body stays for 15 s
  ASSERT_EQ(a[12]["paths"].size(), 1u);
  EXPECT_EQ(a[12]["paths"][0].get<std::string>().rfind("/Ammo_", 0), 0u);
  EXPECT_EQ(a[13]["text"], "0 / 75");
  EXPECT_EQ(a[16]["text"], "12 / 63");
  EXPECT_EQ(a[20]["value"], "/Player/Camera/Main Camera/Avtomat_1");
  EXPECT_TRUE(a[22]["paths"].empty());
}

}  // namespace
