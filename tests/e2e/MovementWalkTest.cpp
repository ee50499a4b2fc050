// The arena's touch controls through the real binary: a finger on the left half walks the
// player forward, shows the run button and plays the walking states; a finger on the right
// half turns him.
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

TEST(ArenaTouchControls, LeftHalfWalksRightHalfTurns) {
  // Screen 1920 x 1080, stick backgrounds 240 px: 40 px up is a raw deflection of 3.3
  // (full forward, run button shown); 120 px right on the look is 10 degrees at speed 1.
  auto a = outpost::test::strictAnswers(
      "load arena\n"
      "step 30\n"
      "get /Player\n"  // 2
      "touch 0 Began 300 300\n"
      "step 1\n"
      "touch 0 Moved 300 340\n"
      "step 60\n"
      "get /Player\n"   // 7
      "get /UI/Run\n"   // 8
      "anim /Player\n"  // 9
      "touch 0 Ended 300 340\n"
      "step 1\n"
      "anim /Player\n"                                     // 12
      "get /Player MoveController.mayViewJoystick_move\n"  // 13
      "touch 1 Began 1500 500\n"
      "step 1\n"
      "touch 1 Moved 1620 500\n"
      "step 1\n"
      "get /Player\n"  // 18
      "touch 1 Ended 1620 500\n"
      "step 1\n"
      "get /Player ViewController.spot\n"  // 21
      "prefs get Speed_Views\n",  // 22
      3);
  ASSERT_EQ(a.size(), 23u) << (a.empty() ? Json() : a.back()).dump();
  for (const Json& j : a) ASSERT_TRUE(j["ok"].get<bool>()) << j.dump();

  const Json start = a[2]["object"]["position"], walked = a[7]["object"]["position"];
  EXPECT_NEAR(walked[2].get<float>() - start[2].get<float>(), 5.0f, 0.1f);  // moveSpeed 5 for 1 s
  EXPECT_NEAR(walked[0].get<float>(), start[0].get<float>(), 0.01f);
  EXPECT_NEAR(walked[1].get<float>(), start[1].get<float>(), 0.05f);
  EXPECT_TRUE(a[8]["object"]["active"].get<bool>());
  EXPECT_EQ(a[9]["played"], Json::array({"Pistol_run_on"}));
  EXPECT_EQ(a[12]["played"], Json::array({"Pistol_run_off"}));
  EXPECT_FALSE(a[13]["value"].get<bool>());

  EXPECT_NEAR(a[18]["object"]["rotation"][1].get<float>(), 10.0f, 1e-3);
  EXPECT_NEAR(a[21]["value"].get<float>(), 10.0f, 1e-3);
  EXPECT_EQ(a[22]["value"], 1.0);
}

}  // namespace
