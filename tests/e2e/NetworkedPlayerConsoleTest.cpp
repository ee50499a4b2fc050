// Two devices of the networked level through the real binary's console: each passes the lobby
// by its component's operations, then one player's stance and pause reach the other device
// under the in-process transport's loss and delay.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Headless.h"

namespace {

using Json = nlohmann::json;

// Builds one console script for two devices and checks what the second sees of the first. lobby()
// gives both the same steps apart from the nickname and the room step, and Ann's part must come
// first, since Bob looks for the room "R" she creates. The fault is set only after both have
// joined and 120 frames have been stepped, so it bears on the stance and the pause alone.
std::string lobby(const std::string& nick, const std::string& roomStep) {
  return "load multiplayer/lobby\n"
         "prefs setstring NickName " + nick + "\n"
         "set /UI_LOBBY/DisplayMultu active true\n"
         "call /UI_LOBBY/DisplayMultu MainMenuMultuplayeers.StartCon\n"
         "step 30\n" + roomStep + "step 60\n";
}

TEST(NetworkedPlayerConsole, AStanceAndAPauseReachTheOtherDeviceUnderLossAndDelay) {
  const std::string script =
      lobby("Ann",
            "set /UI_LOBBY/DisplayMultu/Create/Name InputField.text \"R\"\n"
            "call /UI_LOBBY/DisplayMultu MainMenuMultuplayeers.CreateRoom\n") +
      "device B\n" +
      lobby("Bob",
            "set /UI_LOBBY/DisplayMultu/Create/Find InputField.text \"R\"\n"
            "call /UI_LOBBY/DisplayMultu MainMenuMultuplayeers.FindRoomSelectet\n") +
      "set /GameManagerConnection active true\n"
      "device A\n"
      "set /GameManagerConnection active true\n"
      "step 120\n"
      "net fault 0.2 80 20\n"
      "call /Ann/UI UIControl.READY \"\"\n"
      "call /Ann/UI UIControl.PauseGame\n"
      "step 30\n"
      "device B\n"
      "get /Ann/UI UIControl.ready_ok\n"       // -7
      "anim /Ann\n"                            // -6
      "text /Bob/UI/PausePanel/Caption\n"      // -5
      "get /Bob/UI/PausePanel/Continue\n"      // -4
      "time\n"                                 // -3
      "device A\n"
      "text /Ann/UI/PausePanel/Caption\n";     // -1
  auto a = outpost::test::strictAnswers(script, 3);
  ASSERT_GT(a.size(), 7u);
  for (const Json& j : a) ASSERT_TRUE(j["ok"].get<bool>()) << j.dump();
  // Answers are counted from the end, so steps added earlier in the script do not shift them; a
  // command added among the last seven does. The one at n - 2 is the switch back to device A.
  const size_t n = a.size();
  EXPECT_TRUE(a[n - 7]["value"].get<bool>());
  EXPECT_EQ(a[n - 6]["state"], "Pistol_ready_on");
  EXPECT_EQ(a[n - 5]["text"], "PAUSE\n(waiting for the player)");
  // Bob is shown the pause but has no active Continue button.
  EXPECT_FALSE(a[n - 4]["object"]["active"].get<bool>());
  EXPECT_EQ(a[n - 3]["timeScale"].get<double>(), 0.0);
  EXPECT_EQ(a[n - 1]["text"], "PAUSE");
}

}  // namespace
