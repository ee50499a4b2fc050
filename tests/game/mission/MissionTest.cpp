// The laptop's objective and the radio dialogue's clock, through the laptop's real trigger.
#include "tests/game/mission/MissionFixture.h"

namespace outpost::test {
namespace {

TEST_F(MissionLevel, BeforeTheGeneratorsTheLaptopShowsTheObjective) {
  hub->ready_generate = 3;  // three restored: not yet complete
  place(0);
  EXPECT_TRUE(text->enabled());
  EXPECT_EQ(text->text, row(0));
  EXPECT_FALSE(mission->mission_complete);
  // x = 10 lies outside both trigger volumes, so this move is the exit that hides the line again.
  place(10);
  EXPECT_FALSE(text->enabled());
}

TEST_F(MissionLevel, TheFirstDialogueByItsOpenWindows) {
  report();
  // time after the frame -> the line shown and whether it shows
  struct Case { float t; int row; bool shown; };
  // The cases share one mission and run in order. Text stays until something overwrites it, so a
  // row repeated from the case before also passes if that frame writes nothing.
  const Case cases[] = {
      {0.5f, 17, true},  {3.0f, 17, true},  {3.5f, 18, true},  {6.0f, 18, true}, {7.5f, 18, true},
      {9.0f, 18, true},  {9.5f, 19, true},  {13.5f, 19, true}, {15.5f, 20, true}, {18.5f, 21, true},
      {21.5f, 22, true}, {24.0f, 22, true}, {24.5f, 24, true}, {27.0f, 24, true},
  };
  for (const Case& c : cases) {
    // Half seconds are exact in binary: for 9.5 the clock is set to 9.0 and one 0.5 s frame lands
    // on 9.5 with no rounding, so edge cases stay repeatable.
    clockTo(c.t);
    EXPECT_EQ(text->text, row(c.row)) << "at " << c.t;
    EXPECT_EQ(text->enabled(), c.shown) << "at " << c.t;
    EXPECT_FALSE(mission->dialog) << "at " << c.t;
  }
  // Drops what was logged so far, so the search below sees only entries from the closing frame.
  w->log().takeNew();
  clockTo(27.5f);
  EXPECT_TRUE(mission->dialog);
  EXPECT_FALSE(text->enabled());
  EXPECT_EQ(text->text, row(24));
  EXPECT_FALSE(w->findPath("/Computer_Laptop")->getComponent<Collider>()->enabled());
  bool logged = false;
  for (auto& e : w->log().takeNew()) logged |= e.text == "Missson";
  EXPECT_TRUE(logged);
  // The clock stops where the window set `dialog`.
  step(120);
  EXPECT_FLOAT_EQ(mission->time, 27.5f);
}

TEST_F(MissionLevel, LeavingDuringTheDialogueHidesItsLines) {
  report();
  clockTo(4.5f);
  EXPECT_TRUE(text->enabled());
  // report() leaves the player at x = 0, inside the volume, so this is the real trigger exit in
  // mid-dialogue.
  place(10);
  EXPECT_FALSE(text->enabled());
  clockTo(10.5f);
  EXPECT_EQ(text->text, row(19));  // still set, not shown
  EXPECT_FALSE(text->enabled());
}

TEST_F(MissionLevel, AfterTheDistressCallTheLaptopIgnoresThePlayer) {
  report();
  // Leaving first makes the later place(0) a fresh entry rather than a continued stay.
  place(10);
  clockTo(27.5f);
  ASSERT_TRUE(mission->dialog);
  place(0);
  EXPECT_FALSE(text->enabled());
  EXPECT_NE(text->text, row(0));
}

TEST_F(MissionLevel, TheFinalStagePlaysTheSecondDialogue) {
  report();
  clockTo(27.5f);
  // No frame runs between this call and the checks below, so they see its direct effects: the
  // clock reads exactly 35 and `dialog`, set at 27.5, is cleared again.
  mission->mission_Finaly();
  EXPECT_FLOAT_EQ(mission->time, 35);
  EXPECT_FALSE(mission->dialog);
  EXPECT_FALSE(mission->operation_sos);
  EXPECT_TRUE(w->findPath("/TopHelicopter")->getComponent<holicopter>()->stop);
  EXPECT_TRUE(active("/Boss"));
  EXPECT_TRUE(active("/Vertolet"));
  EXPECT_FALSE(active("/Vertolet/Start_Camera"));
  EXPECT_EQ(w->findPath("/Vertolet")->getComponent<Animation>()->currentClip(), "scene_2");

  struct Case { float t; int row; bool shown; bool dialog; };
  // The last case closes the dialogue: at 56.5 the text is hidden but still holds row 45, and
  // `dialog` is set again.
  const Case cases[] = {
      {35.5f, 43, true, false}, {45.0f, 43, true, false}, {45.5f, 43, true, false}, {46.5f, 44, true, false},
      {51.5f, 44, true, false}, {52.5f, 45, true, false}, {56.0f, 45, true, false}, {56.5f, 45, false, true},
  };
  for (const Case& c : cases) {
    clockTo(c.t);
    EXPECT_EQ(text->text, row(c.row)) << "at " << c.t;
    EXPECT_EQ(text->enabled(), c.shown) << "at " << c.t;
    EXPECT_EQ(mission->dialog, c.dialog) << "at " << c.t;
  }
}

TEST(MissionNetworked, TheCallSetsTheReport) {
  auto w = makeTextWorld();
  ASSERT_TRUE(w->require<SceneLoader>().loadFromString(missionScene(), "m.json").ok);
  auto* m = w->findPath("/Computer_Laptop")->getComponent<Mission>();
  // Invoked by name with neither a player at the laptop nor `generate_complete` set, so the
  // argument alone decides the flag, in both directions.
  w->invoke(*w->findPath("/Computer_Laptop"), "Mission.mission_true", {true});
  EXPECT_TRUE(m->mission_complete);
  w->invoke(*w->findPath("/Computer_Laptop"), "Mission.mission_true", {false});
  EXPECT_FALSE(m->mission_complete);
}

}  // namespace
}  // namespace outpost::test
