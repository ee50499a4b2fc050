// The orbit camera: following, the vertical limit, the unlimited horizontal orbit, the snap
// in front of a wall, the back-out once it is gone, and the close-up culling mask.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/present/Camera.h"
#include "game/movement/PlayerCameraController.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {
namespace {

constexpr int kWallLayer = 8;
constexpr float kDt = 1.0f / 60;

class Orbit : public ::testing::Test {
 protected:
  std::unique_ptr<World> w = makeWorld();
  GameObject* target = nullptr;
  GameObject* rig = nullptr;
  Camera* cam = nullptr;
  PlayerCameraController* pcc = nullptr;

  void SetUp() override {
    target = w->createObject("Target");
    target->transform().setPosition({0, 1, 0});
    rig = w->createObject("Rig");
    rig->transform().setPosition({0, 1, -4});
    cam = rig->addComponent<Camera>();
    cam->cullingMask = 0x7fffffff;
    pcc = rig->addComponent<PlayerCameraController>();
    pcc->cam = cam;
    pcc->target = &target->transform();
    pcc->obstacles = 1 << kWallLayer;
    pcc->noPlayer = 0x00ff;
    w->step(kDt);
  }

  // A wall across the line from target to camera whose near face is `faceZ`.
  GameObject* wall(float faceZ, int layer = kWallLayer) {
    GameObject* o = w->createObject("Wall");
    o->setLayer(layer);
    o->transform().setPosition({0, 1, faceZ - 0.1f});
    o->addComponent<BoxCollider>()->size = {4, 4, 0.2f};
    return o;
  }
  float distance() { return Vec3::distance(rig->transform().position(), target->transform().position()); }
  void axis(const char* name, float v) { w->require<InputSystem>().setAxis(name, v); }
};

TEST_F(Orbit, FollowsTheTargetAndLooksAtIt) {
  EXPECT_NEAR(pcc->_maxDistance, 4, 1e-5);
  target->transform().setPosition({3, 1, 2});
  target->transform().setRotation(Quat::euler(0, 90, 0));
  w->step(kDt);
  // The offset turns with the target: behind it is now -x.
  Vec3 p = rig->transform().position();
  EXPECT_NEAR(p.x, -1, 1e-4);
  EXPECT_NEAR(p.z, 2, 1e-4);
  Vec3 f = rig->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-4);
  EXPECT_EQ(cam->cullingMask, 0x7fffffff);
}

// "Mouse Y" at 1 raises the camera by 240 degrees a second until it stands 40 degrees above
// its start; "Mouse X" turns it about the world's up axis without limit.
TEST_F(Orbit, VerticalOrbitStopsAtLimitHorizontalDoesNot) {
  axis("Mouse Y", 1);
  steps(*w, 30, kDt);
  EXPECT_NEAR(pcc->_currentYRotation, 40, 1e-4);
  Vec3 off = rig->transform().position() - target->transform().position();
  EXPECT_NEAR(std::asin(off.y / off.magnitude()) * kRad2Deg, 40, 0.01);
  axis("Mouse Y", -1);
  steps(*w, 60, kDt);
  EXPECT_NEAR(pcc->_currentYRotation, -40, 1e-4);
  axis("Mouse Y", 0);

  Vec3 before = rig->transform().position() - target->transform().position();
  axis("Mouse X", 1);
  steps(*w, 90, kDt);  // 6 degrees a frame: 540 degrees, half a turn more than a full one
  Vec3 after = rig->transform().position() - target->transform().position();
  EXPECT_NEAR(after.x, -before.x, 1e-3);
  EXPECT_NEAR(after.z, -before.z, 1e-3);
  EXPECT_NEAR(after.y, before.y, 1e-3);
  EXPECT_NEAR(distance(), 4, 1e-3);
}

// In one frame the camera snaps to a wall between it and the target (and below 2 m hides
// the player); with the wall gone it backs out 0.05 a frame to the start distance.
TEST_F(Orbit, SnapsToAWallThenBacksOutWhenItIsGone) {
  GameObject* near = wall(-1.4f);
  w->step(kDt);
  EXPECT_NEAR(distance(), 1.4f, 1e-3);
  EXPECT_EQ(cam->cullingMask, 0x00ff);

  w->destroy(near);  // gone at the end of this frame
  steps(*w, 2, kDt);
  EXPECT_NEAR(distance(), 1.45f, 1e-3);
  steps(*w, 9, kDt);
  EXPECT_NEAR(distance(), 1.9f, 1e-3);
  EXPECT_EQ(cam->cullingMask, 0x00ff);
  steps(*w, 3, kDt);  // 2.05 m
  EXPECT_EQ(cam->cullingMask, 0x7fffffff);
  steps(*w, 60, kDt);
  EXPECT_GE(distance(), 4.0f - 1e-3);
  EXPECT_LT(distance(), 4.05f);
}

TEST_F(Orbit, WallsOnOtherLayersDoNotBlock) {
  wall(-1.4f, 3);
  w->step(kDt);
  EXPECT_NEAR(distance(), 4, 1e-4);
}

// Backing out stops when something lies within 0.1 behind the camera, even beyond the ray
// from the target, which reaches only to the start distance.
TEST_F(Orbit, BackOutStopsShortOfSomethingJustBehind) {
  GameObject* near = wall(-1.4f);
  w->step(kDt);
  w->destroy(near);
  wall(-4.04f);
  steps(*w, 80, kDt);
  EXPECT_LT(distance(), 3.99f);
  EXPECT_GT(distance(), 3.9f);
  EXPECT_NEAR(distance(), 1.4f + 0.05f * std::round((distance() - 1.4f) / 0.05f), 1e-3);
}

TEST_F(Orbit, OffsetSurvivesADisable) {
  wall(-1.4f);
  w->step(kDt);
  pcc->setEnabled(false);
  target->transform().setPosition({0, 1, 10});
  w->step(kDt);
  EXPECT_NEAR(rig->transform().position().z, -1.4f, 1e-3);  // left behind while off
  pcc->setEnabled(true);
  w->step(kDt);
  EXPECT_NEAR(distance(), 1.45f, 1e-3);  // resumes from the offset it had, then backs out
}

// The hub disables the orbit for the aiming view: the tilt the orbit gave goes with it (the
// view looks where the target looks), and comes back when the orbit is enabled again.
TEST_F(Orbit, TheTiltDoesNotStayOnTheViewWhileDisabled) {
  axis("Mouse Y", -1);
  for (int i = 0; i < 6; ++i) w->step(kDt);
  axis("Mouse Y", 0);
  const float tilted = rig->transform().forward().y;
  ASSERT_GT(tilted, 0.2f);  // looking up at the target from below
  pcc->setEnabled(false);
  w->step(kDt);
  EXPECT_NEAR(rig->transform().forward().y, 0, 1e-4);
  EXPECT_NEAR(rig->transform().position().y, 1, 1e-4);
  EXPECT_NEAR(distance(), 4, 1e-3);
  pcc->setEnabled(true);
  w->step(kDt);
  EXPECT_NEAR(rig->transform().forward().y, tilted, 1e-3);
}

}  // namespace
}  // namespace outpost::test
