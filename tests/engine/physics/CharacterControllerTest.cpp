#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace outpost::test {
namespace {

// A static floor with its top at y = 0 and a controller (radius 0.5, height 2) standing on
// it at the origin, its centre 1 m up.
class Walking : public ::testing::Test {
 protected:
  void SetUp() override {
    w = makeWorld();
    makeBox(*w, "Floor", {0, -0.5f, 0}, {100, 1, 100}, 0, true);
    player = w->createObject("Player");
    player->transform().setPosition({0, 1, 0});
    cc = player->addComponent<CharacterController>();
  }
  // Walks `frames` frames of `perFrame` metres along x, with a pull of gravity.
  void walk(Vec3 perFrame, int frames) {
    for (int i = 0; i < frames; ++i) {
      cc->Move(perFrame + Vec3{0, -0.1f, 0});
      w->step(1.0f / 60);
    }
  }
  // A ramp whose top face rises along +x from the floor at x = 2, `degrees` steep.
  void ramp(float degrees) {
    Quat r = Quat::euler(0, 0, degrees);
    if ((r * Vec3::up()).x > 0) r = Quat::euler(0, 0, -degrees);
    Vec3 n = r * Vec3::up(), t = r * Vec3::right();
    GameObject* o = makeBox(*w, "Ramp", Vec3{2, 0, 0} - n * 0.5f + t * 5.0f, {10, 1, 10}, 0, true);
    o->transform().setRotation(r);
  }
  Vec3 pos() const { return player->transform().position(); }
  std::unique_ptr<World> w;
  GameObject* player = nullptr;
  CharacterController* cc = nullptr;
};

TEST_F(Walking, StopsAtAWallAndSlidesAlongIt) {
  makeBox(*w, "Wall", {3, 2, 0}, {1, 4, 20}, 0, true);
  walk({0.1f, 0, 0}, 40);
  EXPECT_NEAR(pos().x, 2.0f, 0.03f);  // wall face at 2.5, minus the radius
  EXPECT_NEAR(pos().y, 1.0f, 0.03f);
  EXPECT_TRUE(cc->isGrounded());
  // Pushing diagonally into it keeps the along-wall part.
  walk({0.1f, 0, 0.1f}, 20);
  EXPECT_NEAR(pos().x, 2.0f, 0.03f);
  EXPECT_NEAR(pos().z, 2.0f, 0.1f);
  EXPECT_NEAR(cc->velocity().z, 6.0f, 0.6f);
  EXPECT_NEAR(cc->velocity().x, 0.0f, 0.1f);
}

TEST_F(Walking, ClimbsStepsUpToStepOffset) {
  struct Case {
    float step;
    bool climbs;
  };
  for (Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
    SetUp();
    makeBox(*w, "Step", {5, c.step / 2, 0}, {6, c.step, 10}, 0, true);  // from x = 2 on
    walk({0.1f, 0, 0}, 40);
    SCOPED_TRACE(c.step);
    if (c.climbs) {
      EXPECT_GT(pos().x, 3.5f);
      EXPECT_NEAR(pos().y, 1.0f + c.step, 0.03f);
    } else {
      EXPECT_NEAR(pos().x, 1.5f, 0.03f);
      EXPECT_NEAR(pos().y, 1.0f, 0.03f);
    }
    EXPECT_TRUE(cc->isGrounded());
  }
}

TEST_F(Walking, ClimbsWalkableSlopesOnly) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (Case c : {Case{30, true}, Case{60, false}}) {
    SetUp();
    ramp(c.degrees);
    walk({0.1f, 0, 0}, 50);
    SCOPED_TRACE(c.degrees);
    if (c.climbs) {
      EXPECT_GT(pos().x, 4.0f);
      EXPECT_GT(pos().y, 1.0f + (pos().x - 2.5f) * 0.45f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_LT(pos().x, 2.5f);
      EXPECT_LT(pos().y, 1.0f + 0.5f);
    }
  }
}

TEST_F(Walking, GroundedOnlyWhenStandingOnSomething) {
  player->transform().setPosition({0, 5, 0});
  cc->Move({0, -0.05f, 0});
  EXPECT_FALSE(cc->isGrounded());
  walk({0, 0, 0}, 60);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(pos().y, 1.0f, 0.03f);
  // Walking off a ledge: no longer grounded.
  player->transform().setPosition({60, 1, 0});
  walk({0.1f, 0, 0}, 1);
  EXPECT_FALSE(cc->isGrounded());
}

TEST_F(Walking, DisabledControllerNeitherMovesNorIsHit) {
  RaycastHit hit;
  ASSERT_TRUE(physics(*w).raycast({0, 1, -5}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, cc);
  cc->setEnabled(false);
  EXPECT_FALSE(physics(*w).raycast({0, 1, -5}, {0, 0, 1}, hit));
  cc->Move({1, 0, 0});
  EXPECT_EQ(pos(), (Vec3{0, 1, 0}));
  // Other controllers walk through where it stands.
  GameObject* other = w->createObject("Other");
  other->transform().setPosition({-3, 1, 0});
  auto* occ = other->addComponent<CharacterController>();
  for (int i = 0; i < 30; ++i) occ->Move({0.2f, -0.1f, 0});
  EXPECT_GT(other->transform().position().x, 2.0f);
}

}  // namespace
}  // namespace outpost::test
