// The walking stick: which touches take it, how finger travel becomes deflection and
// movement, the animation and run-button rules, the releases, gravity and the push-back.
#include <gtest/gtest.h>

#include "tests/game/movement/MovementFixture.h"

namespace outpost::test {
namespace {

using Walk = MovementFixture;

// The screen's middle column belongs to neither stick: walking needs x < W div 2, the look
// x > W div 2 (integer half, so an odd width puts the column at 400 for 801 pixels).
TEST_F(Walk, SideTestSplitsAtIntegerHalfWidthAndTheMiddleBelongsToNeither) {
  struct Case {
    int width;
    float x;
    bool walks, looks;
  } cases[] = {
      {800, 399, true, false},    {800, 400, false, false}, {800, 401, false, true},
      {801, 399.5f, true, false}, {801, 400, false, false}, {801, 400.5f, false, true},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "W " << c.width << " x " << c.x);
    w->setScreenSize(c.width, 600);
    finger(id, TouchPhase::Began, {c.x, 300});
    EXPECT_EQ(move->mayViewJoystick_move, c.walks);
    EXPECT_EQ(view->mayViewJoystick, c.looks);
    finger(id, TouchPhase::Ended, {c.x, 300});
    EXPECT_FALSE(move->mayViewJoystick_move);
    EXPECT_FALSE(view->mayViewJoystick);
    ++id;
  }
}

TEST_F(Walk, BeganPlacesTheBackgroundUnderTheFingerRelativeToTheScreenCentre) {
  finger(0, TouchPhase::Began, {150, 120});
  Vec3 lp = moveBg->transform().localPosition();
  EXPECT_FLOAT_EQ(lp.x, 150 - 400);
  EXPECT_FLOAT_EQ(lp.y, 120 - 300);
  EXPECT_FLOAT_EQ(move->x0Bg_move, 150 - 100);
  EXPECT_FLOAT_EQ(move->y0Bg_move, 120 - 100);
  EXPECT_EQ(moveBg->getComponent<RectTransform>()->screenRect().center(), (Vec2{150, 120}));
}

// Full deflection at 1/20 of the background (10 px of 200); beyond it only the direction
// changes. The handle stands at a third of the background at full deflection.
TEST_F(Walk, DeflectionIsFullAtOneTwentiethOfTheBackground) {
  struct Case {
    Vec2 offset, stick;
  } cases[] = {
      {{5, 0}, {0.5f, 0}},
      {{10, 0}, {1, 0}},
      {{40, 0}, {1, 0}},
      {{0, -3}, {0, -0.3f}},
      {{10, 10}, {0.70710677f, 0.70710677f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
    finger(0, TouchPhase::Began, {100, 100});
    finger(0, TouchPhase::Moved, Vec2{100, 100} + c.offset);
    EXPECT_NEAR(move->stickPosition_move.x, c.stick.x, 1e-5);
    EXPECT_NEAR(move->stickPosition_move.y, c.stick.y, 1e-5);
    Vec2 h = anchored(moveHandle);
    EXPECT_NEAR(h.x, c.stick.x * 200 / 3, 1e-3);
    EXPECT_NEAR(h.y, c.stick.y * 200 / 3, 1e-3);
    finger(0, TouchPhase::Ended, Vec2{100, 100} + c.offset);
    EXPECT_EQ(move->stickPosition_move, (Vec2{0, 0}));
    EXPECT_EQ(anchored(moveHandle), (Vec2{0, 0}));
  }
}

// The stick's direction is in the player's own axes: turned 90 degrees, "forward" is +x.
TEST_F(Walk, WalksAlongThePlayersFacingAtMoveSpeed) {
  player->transform().setRotation(Quat::euler(0, 90, 0));
  finger(0, TouchPhase::Began, {100, 100});
  Vec3 start = player->transform().position();
  finger(0, TouchPhase::Moved, {100, 120});  // full forward
  EXPECT_NEAR(move->moveDirection.x, 5 * kDt, 1e-5);
  EXPECT_NEAR(move->moveDirection.z, 0, 1e-5);
  EXPECT_FLOAT_EQ(move->moveDirection.y, -0.5f);
  steps(*w, 63, kDt);  // the finger stays: Stationary keeps the deflection
  Vec3 moved = flat(player->transform().position() - start);
  EXPECT_NEAR(moved.x, 5.0f, 0.05f);
  EXPECT_NEAR(moved.z, 0, 0.01f);
  EXPECT_NEAR(player->transform().position().y, start.y, 0.02f);  // held up by the ground

  finger(0, TouchPhase::Ended, {100, 120});
  Vec3 stopped = player->transform().position();
  steps(*w, 10, kDt);
  EXPECT_NEAR(Vec3::distance(player->transform().position(), stopped), 0, 1e-3);
}

TEST_F(Walk, ASecondFingerOnTheLeftIsIgnoredWhileTheStickIsHeld) {
  finger(0, TouchPhase::Began, {100, 100});
  finger(0, TouchPhase::Moved, {105, 100});
  finger(1, TouchPhase::Began, {300, 300});
  finger(1, TouchPhase::Moved, {300, 200});
  EXPECT_EQ(move->touchNumber, 0);
  EXPECT_NEAR(move->stickPosition_move.x, 0.5f, 1e-5);
  EXPECT_NEAR(move->stickPosition_move.y, 0, 1e-5);
  finger(1, TouchPhase::Ended, {300, 200});
  EXPECT_TRUE(move->mayViewJoystick_move);
}

// Only a signed push of more than 0.1 to the right or forward starts the walking animation
// (1 px is exactly 0.1 here); the weapon in hand picks the state.
TEST_F(Walk, WalkingStartAnimationNeedsAPushRightOrForward) {
  struct Case {
    Vec2 offset;
    bool pistol;
    const char* state;  // nullptr: none
  } cases[] = {
      {{1.5f, 0}, true, "Pistol_run_on"},
      {{0, 1.5f}, false, "Avtomat_run_on"},
      {{1, 1}, true, nullptr},
      {{-8, 0}, true, nullptr},
      {{0, -8}, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
    hub->pistolet = c.pistol;
    anim->history().takeUnread();
    finger(0, TouchPhase::Began, {100, 100});
    finger(0, TouchPhase::Moved, Vec2{100, 100} + c.offset);
    EXPECT_NE(move->stickPosition_move, (Vec2{0, 0}));
    if (c.state) {
      EXPECT_EQ(newStates(), std::vector<std::string>{c.state});
      EXPECT_FALSE(move->anim_walk);
    } else {
      EXPECT_TRUE(newStates().empty());
      EXPECT_TRUE(move->anim_walk);
    }
    finger(0, TouchPhase::Ended, Vec2{100, 100} + c.offset);
    if (c.state) {
      EXPECT_EQ(newStates(), std::vector<std::string>{c.pistol ? "Pistol_run_off" : "Avtomat_run_off"});
    }
    EXPECT_TRUE(move->anim_walk);
  }
}

TEST_F(Walk, NoWalkingStartAnimationWhileAiming) {
  hub->ready_ok = true;
  finger(0, TouchPhase::Began, {100, 100});
  finger(0, TouchPhase::Moved, {120, 100});
  EXPECT_TRUE(anim->played().empty());
  EXPECT_TRUE(move->anim_walk);
}

// The run button appears on a raw deflection above 3 (30 px), measured before the clamp to
// length 1, and only while the player neither aims nor runs.
TEST_F(Walk, RunButtonThreshold) {
  struct Case {
    Vec2 offset;
    bool aiming, shown;
  } cases[] = {
      {{30, 0}, false, false},  {{31, 0}, false, true},   {{0, 31}, false, true},
      {{-50, 0}, false, false}, {{0, -50}, false, false}, {{50, 50}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y << " aiming " << c.aiming);
    hub->ready_ok = c.aiming;
    runBtn->setActive(false);
    finger(0, TouchPhase::Began, {100, 100});
    finger(0, TouchPhase::Moved, Vec2{100, 100} + c.offset);
    EXPECT_EQ(runBtn->activeSelf(), c.shown);
    finger(0, TouchPhase::Ended, Vec2{100, 100} + c.offset);
    // A release after the walking animation hides it again.
    if (c.shown) {
      EXPECT_FALSE(runBtn->activeSelf());
    }
  }
}

// Running ends differently by how the stick is let go: a lifted finger walks on at 5, a
// pause at 8, stop_run leaves the speed and animation flags alone.
TEST_F(Walk, EndOfARunByReleasePauseAndStopRun) {
  auto startRun = [&] {
    finger(0, TouchPhase::Began, {100, 100});
    finger(0, TouchPhase::Moved, {140, 100});
    hub->RUN();
    ASSERT_TRUE(move->begin_now);
    ASSERT_TRUE(hub->ready_ok);
    ASSERT_EQ(move->moveSpeed, 10);
    readyBtn->setActive(false);
    anim->history().takeUnread();
  };

  startRun();
  finger(0, TouchPhase::Ended, {140, 100});
  EXPECT_EQ(move->moveSpeed, 5);
  EXPECT_FALSE(move->begin_now);
  EXPECT_FALSE(hub->ready_ok);
  EXPECT_TRUE(readyBtn->activeSelf());
  EXPECT_EQ(newStates(), std::vector<std::string>{"Pistol_run_off"});

  startRun();
  move->MoveStopNow();
  EXPECT_EQ(move->moveSpeed, 8);
  EXPECT_FALSE(move->begin_now);
  EXPECT_FALSE(hub->ready_ok);
  EXPECT_TRUE(readyBtn->activeSelf());
  EXPECT_TRUE(move->anim_walk);
  EXPECT_FALSE(move->mayViewJoystick_move);
  EXPECT_TRUE(newStates().empty());  // no walking-end state on a pause
  finger(0, TouchPhase::Ended, {140, 100});

  startRun();
  move->stop_run();
  EXPECT_EQ(move->moveSpeed, 10);
  EXPECT_TRUE(move->begin_now);
  EXPECT_FALSE(move->anim_walk);
  EXPECT_FALSE(hub->ready_ok);
  EXPECT_FALSE(move->mayViewJoystick_move);
  EXPECT_FALSE(runBtn->activeSelf());
  EXPECT_EQ(move->moveDirection, (Vec3{0, 0, 0}));
  EXPECT_EQ(anchored(moveHandle), (Vec2{0, 0}));
}

// Gravity is taken once a frame, whatever the frame time; a held stick rebuilds the vector.
TEST_F(Walk, GravityAccumulatesPerFrameNotPerSecond) {
  for (float dt : {1.0f / 30, 1.0f / 120}) {
    SCOPED_TRACE(dt);
    move->moveDirection = {0, 0, 0};
    steps(*w, 10, dt);
    EXPECT_FLOAT_EQ(move->moveDirection.y, -5.0f);
    EXPECT_NEAR(player->transform().position().y, 0.9f, 0.02f);
    EXPECT_TRUE(player->getComponent<CharacterController>()->isGrounded());
  }
  finger(0, TouchPhase::Began, {100, 100});
  finger(0, TouchPhase::Moved, {100, 110}, 3);
  EXPECT_FLOAT_EQ(move->moveDirection.y, -0.5f);
}

TEST_F(Walk, TouchesAreIgnoredWhenWalkingIsOffButGravityGoesOn) {
  move->active_walk = false;
  move->moveDirection = {0, 0, 0};
  finger(0, TouchPhase::Began, {100, 100});
  finger(0, TouchPhase::Moved, {100, 120});
  EXPECT_FALSE(move->mayViewJoystick_move);
  EXPECT_FLOAT_EQ(move->moveDirection.y, -1.0f);
}

// In the air the stick keeps its last value; a lifted or cancelled finger still lets go.
TEST_F(Walk, InTheAirTheStickFreezesButAFingerThatGoesAwayReleasesIt) {
  for (TouchPhase end : {TouchPhase::Ended, TouchPhase::Canceled}) {
    SCOPED_TRACE(touchPhaseName(end));
    player->transform().setPosition({0, 0.9f, 0});
    steps(*w, 2, kDt);
    finger(0, TouchPhase::Began, {100, 100});
    finger(0, TouchPhase::Moved, {105, 100});
    player->transform().setPosition({0, 50, 0});
    steps(*w, 2, kDt);
    ASSERT_FALSE(player->getComponent<CharacterController>()->isGrounded());
    finger(0, TouchPhase::Moved, {100, 110});
    EXPECT_NEAR(move->stickPosition_move.x, 0.5f, 1e-5);
    EXPECT_NEAR(move->stickPosition_move.y, 0, 1e-5);
    finger(0, end, {100, 110});
    EXPECT_FALSE(move->mayViewJoystick_move);
    EXPECT_EQ(move->stickPosition_move, (Vec2{0, 0}));
  }
}

// Closed ranges, first match wins, and the one-degree gaps belong to no row.
TEST(PushBackTable, RowsBoundariesAndGaps) {
  struct Case {
    float yaw;
    bool pushes;
    float x, z;
  } cases[] = {
      {0, true, 0, -1},  {44, true, 0, -1},     {44.5f, true, -1, -1}, {89, true, -1, -1},    {89.5f, false, 0, 0},
      {90, true, -1, 0}, {134, true, -1, 0},    {134.5f, false, 0, 0}, {135, true, -1, 1},    {179.5f, false, 0, 0},
      {180, true, 1, 1}, {224.5f, false, 0, 0}, {225, true, 1, 0},     {269.5f, false, 0, 0}, {270, true, 1, 0},
      {314, true, 1, 0}, {314.5f, false, 0, 0}, {315, true, 1, -1},    {360, true, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw);
    float x = 7, z = 7;
    EXPECT_EQ(MoveController::pushFor(c.yaw, x, z), c.pushes);
    if (c.pushes) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(z, c.z);
    } else {
      EXPECT_EQ(x, 7);
      EXPECT_EQ(z, 7);
    }
  }
}

// A blow at yaw 45 shoves the player by (-1, -1) a frame for 0.1 s of frame time (7 frames
// of 1/64 s reach it: 6 shove, the 7th clears); the yaw is logged each frame.
TEST_F(Walk, PushBackMovesPerFrameForATenthOfASecond) {
  player->transform().setRotation(Quat::euler(0, 45, 0));
  Vec3 start = player->transform().position();
  move->addforce = true;
  steps(*w, 6, kDt);
  EXPECT_TRUE(move->addforce);
  Vec3 moved = flat(player->transform().position() - start);
  EXPECT_NEAR(moved.x, -6, 0.01f);
  EXPECT_NEAR(moved.z, -6, 0.01f);
  w->step(kDt);
  EXPECT_FALSE(move->addforce);
  EXPECT_EQ(move->addforcetimer, 0);
  EXPECT_EQ(move->moveDirection.x, 0);
  EXPECT_EQ(move->moveDirection.z, 0);
  EXPECT_NEAR(flat(player->transform().position() - start).x, -6, 0.01f);
  int yawLines = 0;
  for (const auto& e : w->log().entries())
    if (e.text.rfind("45", 0) == 0 || e.text.rfind("44.9", 0) == 0) ++yawLines;
  EXPECT_EQ(yawLines, 7);
}

// While the time scale is 0 the shove waits: neither the push (a distance per frame) nor
// gravity moves the player, the push's 0.1 s is not used up, and the same six frames of
// shove follow once time runs again.
TEST_F(Walk, PauseHoldsThePushBackAndGravity) {
  player->transform().setRotation(Quat::euler(0, 45, 0));
  Vec3 start = player->transform().position();
  move->addforce = true;
  steps(*w, 2, kDt);
  w->setTimeScale(0);
  Vec3 paused = player->transform().position();
  player->transform().setPosition(paused + Vec3{0, 3, 0});  // in the air: nothing may fall
  steps(*w, 30, kDt);
  EXPECT_NEAR(Vec3::distance(player->transform().position(), paused + Vec3{0, 3, 0}), 0, 1e-4);
  EXPECT_TRUE(move->addforce);
  player->transform().setPosition(paused);
  w->setTimeScale(1);
  steps(*w, 5, kDt);
  EXPECT_FALSE(move->addforce);
  Vec3 moved = flat(player->transform().position() - start);
  EXPECT_NEAR(moved.x, -6, 0.01f);
  EXPECT_NEAR(moved.z, -6, 0.01f);
}

// Through the player's real rotation, pitched as while aiming or not: a facing on the first
// degree of a row must read back inside that row, not in the gap just below it.
TEST_F(Walk, PushBackAtTheStartOfEachRowFromThePlayersRotation) {
  struct Case {
    float pitch, yaw, x, z;
  } cases[] = {
      {0, 0, 0, -1},  {0, 44, 0, -1}, {0, 90, -1, 0}, {10, 90, -1, 0}, {0, 135, -1, 1},
      {0, 180, 1, 1}, {0, 225, 1, 0}, {0, 270, 1, 0}, {0, 315, 1, -1}, {0, 359, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw);
    player->transform().setRotation(Quat::euler(c.pitch, c.yaw, 0));
    move->moveDirection = {7, 0, 7};
    move->addforce = true;
    move->addforcetimer = 0;
    w->step(kDt);
    EXPECT_EQ(move->moveDirection.x, c.x);
    EXPECT_EQ(move->moveDirection.z, c.z);
    move->addforce = false;
  }
}

TEST_F(Walk, PushBackInAGapLeavesTheMoveVectorAsItWas) {
  player->transform().setRotation(Quat::euler(0, 89.5f, 0));
  move->moveDirection = {0.25f, 0, 0.5f};
  move->addforce = true;
  w->step(kDt);
  EXPECT_EQ(move->moveDirection.x, 0.25f);
  EXPECT_EQ(move->moveDirection.z, 0.5f);
}

TEST_F(Walk, PlayerAttackOnlyLogsTheMoveVector) {
  move->moveDirection = {1, -2.5f, 0};
  move->Player_Attack();
  EXPECT_EQ(move->moveDirection, (Vec3{1, -2.5f, 0}));
  EXPECT_EQ(w->log().entries().back().text, "(1.0, -2.5, 0.0)");
}

}  // namespace
}  // namespace outpost::test

namespace outpost::test {
namespace {

// Only a lift resets the move vector from the right half: a cancelled touch there (here one
// that carries the id of the finger that last held the stick) leaves a push-back running.
TEST_F(Walk, ACancelledTouchOnTheRightHalfKeepsTheMoveVector) {
  finger(3, TouchPhase::Began, {100, 100});
  finger(3, TouchPhase::Ended, {100, 100});
  ASSERT_EQ(move->touchNumber, 3);
  player->transform().setRotation(Quat::euler(0, 45, 0));
  move->addforce = true;
  w->step(kDt);
  ASSERT_EQ(move->moveDirection.x, -1);
  finger(3, TouchPhase::Began, {600, 300});
  finger(3, TouchPhase::Canceled, {600, 300});
  EXPECT_EQ(move->moveDirection.x, -1);
  EXPECT_EQ(move->moveDirection.z, -1);
  // A lift on the right half does reset it.
  finger(3, TouchPhase::Began, {600, 300});
  finger(3, TouchPhase::Ended, {600, 300});
  EXPECT_EQ(move->moveDirection.x, 0);
  EXPECT_EQ(move->moveDirection.z, 0);
}

// With the time scale at 0 no finger walks, turns, plays a walking state or offers the run
// button; once time runs again fresh touches work as before.
TEST_F(Walk, WhilePausedNoDragActs) {
  const Quat facing = player->transform().rotation();
  w->setTimeScale(0);
  newStates();
  finger(1, TouchPhase::Began, {100, 100});
  finger(1, TouchPhase::Moved, {160, 160});  // far: would offer the run button
  finger(2, TouchPhase::Began, {600, 300});
  finger(2, TouchPhase::Moved, {700, 300});  // would turn by 10 degrees
  EXPECT_FALSE(move->mayViewJoystick_move);
  EXPECT_FALSE(view->mayViewJoystick);
  EXPECT_FALSE(runBtn->activeSelf());
  EXPECT_TRUE(newStates().empty());
  EXPECT_NEAR(Quat::angle(player->transform().rotation(), facing), 0, 1e-3);
  finger(1, TouchPhase::Ended, {160, 160});
  finger(2, TouchPhase::Ended, {700, 300});

  w->setTimeScale(1);
  finger(1, TouchPhase::Began, {100, 100});
  finger(1, TouchPhase::Moved, {160, 160});
  EXPECT_TRUE(move->mayViewJoystick_move);
  EXPECT_TRUE(runBtn->activeSelf());
}

}  // namespace
}  // namespace outpost::test
