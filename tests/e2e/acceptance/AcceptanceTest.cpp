// The game's behaviours as an outside tester sees them: small scenes of our own under scenes/
// set the behaviours' fields, scripts under scripts/ drive them through the real binary, and each
// command's answer is checked against the expectation written under it
// (tests/support/ExpectationScript.h). Any error-level line in a `log` answer fails: a scene that
// sets every field the behaviours use must run without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/ExpectationScript.h"
#include "tests/support/Headless.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

class Acceptance : public ::testing::Test {
 protected:
  // Every test gets a fresh preference store.
  void check(const std::string& file) {
    outpost::test::checkExpectationScript(
        {fs::path(OUTPOST_SOURCE_DIR) / "tests/e2e/acceptance", (scratch_.path() / "prefs.db").string(), true, {}}, file);
  }
  outpost::test::ScratchDir scratch_{"outpost-accept"};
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
TEST_F(Acceptance, StationsCountdownTakeAndLabels) { check("stations.txt"); }
TEST_F(Acceptance, SquadSightFallWakeChatterAndStretch) { check("squad.txt"); }

// The expectations above are only as good as the matcher that reads them.
TEST(ExpectationMatcher, ReadsExpectationsAsPatterns) {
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
    EXPECT_EQ(outpost::test::matchesPattern(Json::parse(c.expected), Json::parse(c.actual), "", why), c.match)
        << c.expected << " vs " << c.actual;
  }
}

}  // namespace
