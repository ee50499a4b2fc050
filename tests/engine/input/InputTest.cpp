/*
 * Checks how finger commands given between frames become touches, and how the mouse axes follow
 * them. A test queues commands with setFinger, steps the world and then reads the touches. A
 * finger shows one phase per frame, so further commands wait for later steps. The fixture gives
 * each test its own world, so no finger or axis carries over.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

class InputTest : public ::testing::Test {
 protected:
  std::unique_ptr<World> w = test::makeWorld();
  // Refers to a system of the world above, so w has to stay declared first: members are
  // initialised in declaration order.
  InputSystem& in = w->require<InputSystem>();

  struct Seen {
    TouchPhase phase;
    Vec2 pos, delta;
  };
  // Steps one frame and returns finger 0's touch (phase, position, delta), or nothing.
  std::optional<Seen> stepAndRead(int finger = 0) {
    w->step(1.0f / 60);
    for (const Touch& t : in.touches())
      if (t.fingerId == finger) return Seen{t.phase, t.position, t.deltaPosition};
    return std::nullopt;
  }
};

TEST_F(InputTest, FingerModelAcrossFrames) {
  using P = TouchPhase;
  struct Frame {
    std::optional<std::pair<P, Vec2>> command;  // given before the frame
    std::optional<Seen> expect;                 // nullopt: no touch
  };
  // Deltas are measured from the position in the previous frame: (100, 50) to (130, 40) gives (30,
  // -10). Ended and Canceled still report a position and delta for one frame, and the touch is
  // gone in the next.
  const std::vector<Frame> frames = {
      {{{P::Began, {100, 50}}}, Seen{P::Began, {100, 50}, {0, 0}}},
      {{}, Seen{P::Stationary, {100, 50}, {0, 0}}},
      {{{P::Moved, {130, 40}}}, Seen{P::Moved, {130, 40}, {30, -10}}},
      {{}, Seen{P::Stationary, {130, 40}, {0, 0}}},
      {{}, Seen{P::Stationary, {130, 40}, {0, 0}}},
      {{{P::Ended, {135, 40}}}, Seen{P::Ended, {135, 40}, {5, 0}}},
      {{}, std::nullopt},
      {{{P::Began, {10, 10}}}, Seen{P::Began, {10, 10}, {0, 0}}},  // a new touch has no delta
      {{{P::Canceled, {12, 10}}}, Seen{P::Canceled, {12, 10}, {2, 0}}},
      {{}, std::nullopt},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    if (frames[i].command) in.setFinger(0, frames[i].command->first, frames[i].command->second);
    auto got = stepAndRead();
    // Must stop the test on a mismatch, since the lines below dereference both optionals.
    ASSERT_EQ(got.has_value(), frames[i].expect.has_value());
    if (!got) {
      EXPECT_EQ(in.touchCount(), 0);
      continue;
    }
    EXPECT_EQ(got->phase, frames[i].expect->phase);
    EXPECT_EQ(got->pos, frames[i].expect->pos);
    EXPECT_EQ(got->delta, frames[i].expect->delta);
  }
}

TEST_F(InputTest, CommandsBetweenFramesQueueAndMovesMerge) {
  // Four commands take three frames: Began, one Moved with the whole delta (9, 2), then Ended.
  in.setFinger(3, TouchPhase::Began, {0, 0});
  in.setFinger(3, TouchPhase::Moved, {5, 0});
  in.setFinger(3, TouchPhase::Moved, {9, 2});  // merges with the move before
  in.setFinger(3, TouchPhase::Ended, {9, 2});
  EXPECT_EQ(stepAndRead(3)->phase, TouchPhase::Began);
  auto moved = stepAndRead(3);
  EXPECT_EQ(moved->phase, TouchPhase::Moved);
  EXPECT_EQ(moved->delta, (Vec2{9, 2}));
  EXPECT_EQ(stepAndRead(3)->phase, TouchPhase::Ended);
  EXPECT_FALSE(stepAndRead(3));
}

TEST_F(InputTest, FingersListInOrderOfFirstTouch) {
  // The higher id touches first, so a list sorted by id would fail.
  in.setFinger(7, TouchPhase::Began, {1, 1});
  in.setFinger(2, TouchPhase::Began, {2, 2});
  w->step(1.0f / 60);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.getTouch(0).fingerId, 7);
  EXPECT_EQ(in.getTouch(1).fingerId, 2);
  EXPECT_THROW(in.getTouch(2), std::out_of_range);
  EXPECT_THROW(in.getTouch(-1), std::out_of_range);
}

TEST_F(InputTest, MouseAxesFollowTheFirstTouchUnlessSet) {
  in.setFinger(0, TouchPhase::Began, {100, 100});
  in.setFinger(1, TouchPhase::Began, {500, 100});
  w->step(1.0f / 60);
  in.setFinger(0, TouchPhase::Moved, {120, 95});
  in.setFinger(1, TouchPhase::Moved, {900, 900});
  w->step(1.0f / 60);
  // Finger 0 moved by (20, -5), which gives 2.0 and -0.5, a tenth of the distance. Finger 1's far
  // larger move must not count.
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), -0.5f);

  in.setAxis("Mouse X", 3.5f);
  w->step(1.0f / 60);
  w->step(1.0f / 60);
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 3.5f);  // holds until changed
  EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), 0.0f);  // the finger stands still now
  // Takes effect without a step: the axis follows the finger again, which is standing still.
  in.clearAxis("Mouse X");
  EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0.0f);

  // An unknown axis reads as 0 and leaves its name in the log instead of throwing.
  EXPECT_FLOAT_EQ(in.getAxis("Jump"), 0.0f);
  EXPECT_TRUE(w->log().contains("Jump"));
}

TEST(TouchPhaseNames, ParseKnownAndRefuseUnknown) {
  TouchPhase p;
  // A lower-case name is accepted as well as the capitalised form below.
  EXPECT_TRUE(parseTouchPhase("moved", p));
  EXPECT_EQ(p, TouchPhase::Moved);
  EXPECT_TRUE(parseTouchPhase("Canceled", p));
  EXPECT_EQ(p, TouchPhase::Canceled);
  EXPECT_FALSE(parseTouchPhase("Tapped", p));
}

}  // namespace
}  // namespace outpost
