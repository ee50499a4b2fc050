// The extraction, the stored progress, the final screen and the rotor.
#include <cmath>

#include "tests/game/mission/MissionFixture.h"

namespace outpost::test {
namespace {

// The stored number goes up by one when the level ended equals it, and an ending that finds 0
// writes 1 whatever the level was. The row {2, 2, 2} shows that 2 is not exceeded.
TEST(Progress, CompliteRisesOnlyByTheLevelEnded) {
  struct Case { int before; float level; int after; };
  const Case cases[] = {
      {0, 0, 1}, {0, 1, 1}, {0, 2, 1},  // an ending that finds 0 writes 1
      {1, 0, 1}, {1, 1, 2}, {1, 2, 1},  // only level 1 opens level 2
      {2, 0, 2}, {2, 1, 2}, {2, 2, 2},  // it never falls
  };
  for (const Case& c : cases)
    EXPECT_EQ(Mission_end::progressAfter(c.before, c.level), c.after) << c.before << " after level " << c.level;
}

class Extraction : public MissionLevel {
 protected:
  bool ended() { return active("/EndCamera"); }
};

TEST_F(Extraction, OnlyWithTheReportAndTheDialogueDone) {
  struct Case { bool complete, dialog; };
  // The three combinations with at least one condition missing; the test below covers the one
  // where both hold.
  for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    mission->mission_complete = c.complete;
    mission->dialog = c.dialog;
    place(20);
    EXPECT_FALSE(ended()) << c.complete << c.dialog;
    EXPECT_TRUE(active("/Player"));
    // The key itself must be absent, which is stricter than reading 0, since that could also be a
    // stored value.
    EXPECT_FALSE(w->prefs().hasKey("Complite"));
    // Steps back out between cases, so each place(20) is a new arrival and not a continued stay.
    place(10);
  }
}

TEST_F(Extraction, StoresProgressAndHandsOverToTheFinalScreen) {
  // Stored progress 1 together with level_now 1 is the one pair in the table above that opens the
  // next level, hence the 2 expected afterwards.
  w->prefs().setInt("Complite", 1);
  hub->level_now = 1;
  hub->CountKill = 17;
  hub->time_game = 301.5f;
  mission->mission_complete = mission->dialog = true;
  place(20);
  EXPECT_EQ(w->prefs().getInt("Complite"), 2);
  ASSERT_TRUE(ended());
  auto* final = w->findPath("/EndCamera")->getComponent<Final>();
  // The kill count and time are copied to the final screen as the mission ends, so it has its own
  // values once the player and the level UI are switched off.
  EXPECT_EQ(final->kill, 17);
  EXPECT_FLOAT_EQ(final->time_end, 301.5f);
  EXPECT_TRUE(active("/EndUI"));
  for (const char* off : {"/Player", "/John", "/Mike", "/Doni", "/UI", "/Monsters"}) EXPECT_FALSE(active(off)) << off;
  EXPECT_EQ(w->findPath("/Departing")->getComponent<Animation>()->currentClip(), "scene_end");
}

TEST(FinalScreen, MinutesRoundToTheNearestHalvesToEven) {
  struct Case { float seconds; long minutes; };
  // Exact halves go to the even minute: 150 s is 2.5 and gives 2, 90 s is 1.5 and gives 2, 210 s
  // is 3.5 and gives 4, 30 s is 0.5 and gives 0.
  const Case cases[] = {{150, 2}, {90, 2}, {89, 1}, {91, 2}, {210, 4}, {30, 0}, {31, 1}, {29, 0}, {0, 0}, {3600, 60}};
  for (const Case& c : cases) EXPECT_EQ(Final::roundedMinutes(c.seconds), c.minutes) << c.seconds << " s";
  EXPECT_EQ(Final::statistics(12, 150), "Statistic\nkill: 12\ntime: 2 minutes");
}

TEST_F(Extraction, TheFinalScreenTimelineHasStrictBounds) {
  mission->mission_complete = mission->dialog = true;
  hub->CountKill = 3;
  hub->time_game = 89;
  place(20);
  auto* final = w->findPath("/EndCamera")->getComponent<Final>();
  auto* story = w->findPath("/EndUI/Story")->getComponent<Text>();
  auto* stats = w->findPath("/EndUI/Stats")->getComponent<Text>();
  // Restarts the timeline, so the times in the table do not depend on how many frames passed while
  // the player was being placed.
  final->time = 0;
  // time after the frame -> story line, picture shown, statistics line
  struct Case { float t; std::string story; bool picture; std::string stats; };
  const std::string first = englishRows()[26], second = englishRows()[27];
  // The bounds are exclusive: at exactly 7.0 the old text still stands and it changes by 7.5, and
  // likewise at 12.0 and 12.5. The 89 s set above round down to 1 minute.
  const Case cases[] = {
      {6.5f, "story", false, "stats"}, {7.0f, "story", false, "stats"}, {7.5f, first, true, "stats"},
      {12.0f, first, true, "stats"},   {12.5f, second, true, "Statistic\nkill: 3\ntime: 1 minutes"},
  };
  for (const Case& c : cases) {
    // Steps of 0.5 are exact in binary and land on the table's times; the small margin avoids one
    // step too many. The limit of 400 ends the loop if the screen's clock does not advance.
    for (int i = 0; i < 400 && final->time < c.t - 1e-4f; ++i) w->step(0.5f);
    EXPECT_EQ(story->text, c.story) << "at " << c.t;
    EXPECT_EQ(active("/EndUI/Picture"), c.picture) << "at " << c.t;
    EXPECT_EQ(stats->text, c.stats) << "at " << c.t;
  }
  // The camera keeps looking at its target.
  Transform& cam = w->findPath("/EndCamera")->transform();
  Vec3 to = (w->findPath("/Departing")->transform().position() - cam.position()).normalized();
  // Both vectors have length 1, so a dot product of 1 means the camera faces the target directly.
  EXPECT_NEAR(Vec3::dot(cam.forward(), to), 1, 1e-4);
}

TEST(Rotor, SpinsAtItsRateAndHoldsWhenStopped) {
  auto w = makeTextWorld();
  ASSERT_TRUE(w->require<SceneLoader>()
                  .loadFromString(R"({"format": 1, "name": "rotor", "objects": [
      {"name": "Blades", "rotation": [10, 30, 0], "components": [{"type": "holicopter"}]},
      {"name": "Tail", "rotation": [0, 30, 5], "components": [{"type": "holicopter", "OS": true}]}]})",
                                  "rotor.json")
                  .ok);
  auto* blades = w->findPath("/Blades")->getComponent<holicopter>();
  auto* tail = w->findPath("/Tail")->getComponent<holicopter>();
  // The dot product of two equal rotations is 1 or -1, as a quaternion and its negative turn
  // alike, so only its size is compared.
  auto same = [](Quat a, Quat b) { return std::abs(std::abs(Quat::dot(a, b)) - 1) < 1e-4f; };
  // 0.25 s at 720 degrees a second: half a turn about its own Z axis.
  for (int i = 0; i < 4; ++i) w->step(1.0f / 16);
  EXPECT_NEAR(blades->rot_z, 180, 1e-3);
  EXPECT_TRUE(same(w->findPath("/Blades")->transform().rotation(), Quat::euler({10, 30, 180})));
  blades->stop = true;
  for (int i = 0; i < 8; ++i) w->step(1.0f / 16);
  // The angle is checked here and not the pose: 0.5 s at 720 degrees a second is a full turn, so
  // blades that had kept spinning would look the same, but rot_z would read 540.
  EXPECT_NEAR(blades->rot_z, 180, 1e-3);
  // The OS mode turns about X at 90 a second, steadily past the upright (1.5 s: 135 degrees).
  for (int i = 0; i < 12; ++i) w->step(1.0f / 16);
  // The tail ran through all 24 steps, including those in which the blades stood still: 24 / 16 s
  // at 90 degrees a second is 135. In this mode rot_z holds the angle about X.
  EXPECT_NEAR(tail->rot_z, 135, 1e-3);
  // Going past 90 degrees is where reading the X angle back from a rotation becomes ambiguous. The
  // starting Y of 30 and Z of 5 must still be there unchanged.
  EXPECT_TRUE(same(w->findPath("/Tail")->transform().rotation(), Quat::euler({135, 30, 5})));
}

}  // namespace
}  // namespace outpost::test
