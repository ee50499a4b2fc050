/*
 * Pins down the rotation conventions of the math library: which way positive yaw and pitch turn,
 * the order Euler angles combine in, and the range they read back in. Vectors are compared per
 * component through one tolerance helper, and checks on angles in degrees use a looser 1e-2.
 */
#include <gtest/gtest.h>

#include "engine/math/Math.h"

using namespace outpost;

static void expectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, YawOf90TurnsForwardToRight) { expectVec(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right()); }

TEST(Math, PositivePitchLooksDown) {
  Vec3 f = Quat::euler(30, 0, 0) * Vec3::forward();
  EXPECT_LT(f.y, 0);
  EXPECT_NEAR(f.y, -0.5f, 1e-4f);
}

TEST(Math, EulerReadBackIsInZeroTo360) {
  struct Case { Vec3 in, out; };
  // Angles wrap rather than clamp: -10 reads back as 350 and 370 as 10.
  for (const Case& c : {Case{{-10, 370, 0}, {350, 10, 0}}, Case{{0, -90, 0}, {0, 270, 0}}, Case{{20, 30, 40}, {20, 30, 40}},
                        Case{{0, 0, -45}, {0, 0, 315}}}) {
    expectVec(Quat::euler(c.in).eulerAngles(), c.out, 1e-2f);
  }
}

TEST(Math, EulerAppliesRollThenPitchThenYaw) {
  Quat q = Quat::euler(10, 20, 30);
  Quat manual = Quat::angleAxis(20, Vec3::up()) * Quat::angleAxis(10, Vec3::right()) * Quat::angleAxis(30, Vec3::forward());
  expectVec(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));
  // Roll acts first: the right axis rolled 90 about z points up, then yaw leaves y alone.
  expectVec(Quat::euler(0, 90, 90) * Vec3::right(), Vec3::up());
}

TEST(Math, LookRotationFacesTheDirection) {
  Quat q = Quat::lookRotation(Vec3(1, 0, 0));
  expectVec(q * Vec3::forward(), Vec3::right());
  expectVec(q.eulerAngles(), {0, 90, 0}, 1e-2f);
  // This direction is not unit length and lies 45 degrees below the horizon, which is pitch +45,
  // since positive pitch looks down.
  Quat down = Quat::lookRotation(Vec3(0, -1, 1));
  EXPECT_NEAR(down.eulerAngles().x, 45, 1e-2f);
}

TEST(Math, QuaternionProductComposesRotations) {
  Quat a = Quat::euler(0, 90, 0), b = Quat::euler(0, 45, 0);
  expectVec((a * b).eulerAngles(), {0, 135, 0}, 1e-2f);
  expectVec((a * a.inverse()) * Vec3(1, 2, 3), {1, 2, 3});
}
