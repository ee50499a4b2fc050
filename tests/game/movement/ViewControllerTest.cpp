// The look: yaw and pitch from the finger's offset, the pitch rules with and without
// View_limit, commits at release, reset_y and the look speed preference.
#include <gtest/gtest.h>

#include "tests/game/movement/MovementFixture.h"

namespace outpost::test {
namespace {

class Look : public MovementFixture {
 protected:
  // Drags finger 5 from (600, 300) by `offset` pixels; the finger stays down.
  void drag(Vec2 offset) {
    finger(5, TouchPhase::Began, {600, 300});
    finger(5, TouchPhase::Moved, Vec2{600, 300} + offset);
  }
  void lift() { finger(5, TouchPhase::Ended, input.touches().empty() ? Vec2{600, 300} : input.touches()[0].position); }
  float yaw() { return player->transform().eulerAngles().y; }
  // The pitch shown, signed: positive looks down.
  float pitch() {
    float p = player->transform().eulerAngles().x;
    return p > 180 ? p - 360 : p;
  }
};

// yaw = spot + 20 * S * dx / w: with w = 200 a drag of 100 px turns by 10 degrees at S = 1.
TEST_F(Look, YawFollowsTheDragScaledBySpeedViewsAndCommitsAtRelease) {
  drag({100, 0});
  EXPECT_NEAR(yaw(), 10, 1e-3);
  EXPECT_NEAR(view->stickPosition.x, 10, 1e-4);  // stored back in degrees
  w->prefs().setFloat("Speed_Views", 2.0f);      // read every frame: effective at once
  w->step(kDt);
  EXPECT_NEAR(yaw(), 20, 1e-3);
  lift();
  EXPECT_NEAR(view->spot, 20, 1e-3);
  EXPECT_FALSE(view->mayViewJoystick);
  EXPECT_EQ(anchored(lookHandle), (Vec2{0, 0}));
  // The next drag builds on the committed yaw; the yaw has no limit.
  for (int i = 0; i < 20; ++i) {
    drag({200, 0});  // 40 degrees a drag at S = 2
    lift();
  }
  EXPECT_NEAR(view->spot, 20 + 800, 1e-2);
  EXPECT_NEAR(yaw(), std::fmod(820.0f, 360.0f), 1e-2);
}

TEST_F(Look, AFingerHeldAtItsStartPointChangesNothing) {
  player->transform().setRotation(Quat::euler(0, 30, 0));
  view->spot = 0;  // deliberately not matching the player's yaw
  finger(5, TouchPhase::Began, {600, 300}, 10);
  EXPECT_NEAR(yaw(), 30, 1e-3);
  finger(5, TouchPhase::Moved, {601, 300});
  EXPECT_NEAR(yaw(), 0.1f, 1e-3);  // from spot, from the first frame with an offset
}

TEST_F(Look, HandleFollowsTheOffsetInThirdsOfTheBackground) {
  drag({50, -20});
  Vec2 h = anchored(lookHandle);
  EXPECT_NEAR(h.x, 0.5f * 200 / 3, 1e-3);
  EXPECT_NEAR(h.y, -0.2f * 200 / 3, 1e-3);
  EXPECT_EQ(lookBg->getComponent<RectTransform>()->screenRect().center(), (Vec2{600, 300}));
}

// Shown pitch = spoty - 20 * S * dy / h, kept within -30..40 when vertical look is allowed
// (aiming or View_limit) and 0 otherwise; the committed pitch is limited to -10..30 with
// View_limit, else to +-70. A drag upward looks up (negative pitch).
TEST_F(Look, PitchRulesWithAndWithoutViewLimit) {
  struct Case {
    bool viewLimit, aiming;
    float dy;
    float shown, committed;
  } cases[] = {
      {false, false, 50, 0, -5},    {false, false, -100, 0, 10},  {false, true, 50, -5, -5},
      {false, true, 150, -15, -15}, {false, true, 400, -30, -40}, {false, true, -400, 40, 40},
      {false, true, 800, -30, -70}, {false, true, -800, 40, 70},  {true, false, 150, -15, -10},
      {true, false, 400, -30, -10}, {true, false, -250, 25, 25},  {true, true, -400, 40, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "View_limit " << c.viewLimit << " aiming " << c.aiming << " dy " << c.dy);
    view->View_limit = c.viewLimit;
    view->mouser_Y = c.aiming;
    view->spoty = 0;
    finger(5, TouchPhase::Began, {600, 100});
    finger(5, TouchPhase::Moved, {600, 100 + c.dy});
    EXPECT_NEAR(view->spotyi, c.shown, 1e-3);
    EXPECT_NEAR(pitch(), c.shown, 1e-3);
    finger(5, TouchPhase::Ended, {600, 100 + c.dy});
    EXPECT_NEAR(view->spoty, c.committed, 1e-3);
  }
}

// A drag that ends at the shown limit of -30 with View_limit commits -10, and the next drag
// starts from there; without it the committed -70 holds the view at the limit.
TEST_F(Look, TheNextDragStartsFromTheCommittedPitch) {
  for (bool limit : {true, false}) {
    SCOPED_TRACE(limit);
    view->View_limit = limit;
    view->mouser_Y = true;
    view->spoty = 0;
    finger(5, TouchPhase::Began, {600, 100});
    finger(5, TouchPhase::Moved, {600, 900});
    finger(5, TouchPhase::Ended, {600, 900});
    finger(5, TouchPhase::Began, {600, 300});
    finger(5, TouchPhase::Moved, {600, 299});  // 0.1 degree down
    EXPECT_NEAR(pitch(), limit ? -9.9f : -30, 1e-3);
    finger(5, TouchPhase::Ended, {600, 299});
  }
}

TEST_F(Look, CancelledAndStoppedDragsCommitLikeARelease) {
  drag({100, 0});
  finger(5, TouchPhase::Canceled, {700, 300});
  EXPECT_FALSE(view->mayViewJoystick);
  EXPECT_NEAR(view->spot, 10, 1e-3);
  drag({100, 0});
  view->stop_view();
  EXPECT_FALSE(view->mayViewJoystick);
  EXPECT_NEAR(view->spot, 20, 1e-3);
  EXPECT_NEAR(yaw(), 20, 1e-3);  // the last drag frame's rotation stays
  lift();
}

TEST_F(Look, ResetLevelsTheViewAndKeepsTheYaw) {
  view->mouser_Y = true;
  drag({100, 100});
  ASSERT_NEAR(pitch(), -10, 1e-3);
  view->reset_y();
  EXPECT_NEAR(pitch(), 0, 1e-3);
  EXPECT_NEAR(yaw(), 10, 1e-3);
  EXPECT_EQ(view->spoty, 0);
  EXPECT_EQ(view->spotyi, 0);
}

TEST_F(Look, NothingHappensWhileLookIsOff) {
  view->active_vies = false;
  drag({100, 0});
  EXPECT_FALSE(view->mayViewJoystick);
  EXPECT_NEAR(yaw(), 0, 1e-3);
}

// Speed_Views: a missing or zero value becomes 1.0 when the look starts; a set one is kept.
TEST(LookSpeedPreference, StoredAsOneWhenMissingOrZeroAndKeptOtherwise) {
  struct Case {
    const char* label;
    bool set;
    float value, expected;
  } cases[] = {{"missing", false, 0, 1}, {"zero", true, 0, 1}, {"set", true, 2.5f, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto w = makeWorld();
    if (c.set) w->prefs().setFloat("Speed_Views", c.value);
    GameObject* bg = w->createObject("Bg");
    w->createObject("Handle", bg);
    auto* v = w->createObject("Player")->addComponent<ViewController>();
    v->viewJoystickObj = bg;
    EXPECT_FALSE(w->prefs().hasKey("Speed_Views") && !c.set);
    w->step(1.0f / 60);
    ASSERT_TRUE(w->prefs().hasKey("Speed_Views"));
    EXPECT_FLOAT_EQ(w->prefs().getFloat("Speed_Views"), c.expected);
  }
}

}  // namespace
}  // namespace outpost::test
