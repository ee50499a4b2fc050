/*
 * Checks when overlaps with a trigger volume raise enter and exit hooks, and how rigid bodies
 * fall, rest and go away. The trigger tests share a zone and a walker, each with its own event
 * log: the walker is moved a little, the world is stepped, and the logs are compared afterwards.
 * The rigid body tests build their own worlds and judge by positions, velocities and rays.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace outpost::test {
namespace {

using Events = std::vector<std::string>;

// A trigger volume at the origin and a sphere that walks through it along x; both carry
// a TriggerLog.
class TriggerVolume : public ::testing::Test {
 protected:
  // The zone spans x = -1 to 1 and the walker's radius is 0.5, so they overlap while its centre is
  // within 1.5 m of the origin; at -5 it starts well outside.
  void SetUp() override {
    w = makeWorld();
    zone = makeBox(*w, "Zone", {0, 0, 0}, {2, 2, 2}, 0, false, true);
    zoneLog = zone->addComponent<TriggerLog>();
    walker = w->createObject("Walker");
    walker->transform().setPosition({-5, 0, 0});
    walker->addComponent<SphereCollider>()->radius = 0.5f;
    walkerLog = walker->addComponent<TriggerLog>();
  }
  // Stops moving it when a hook destroyed it.
  void walkTo(float x, int frames = 10) {
    Ref<GameObject> r(walker);
    // Read before the Ref is tested, so the walker must still exist when this is called.
    float from = walker->transform().position().x;
    for (int i = 1; i <= frames; ++i) {
      // From -5 to 0 in 10 frames is 0.5 m a frame, too little to jump over the 2 m zone between
      // two steps.
      if (r) r->transform().setPosition({from + (x - from) * i / frames, 0, 0});
      w->step(1.0f / 60);
    }
  }
  std::unique_ptr<World> w;
  GameObject *zone = nullptr, *walker = nullptr;
  TriggerLog *zoneLog = nullptr, *walkerLog = nullptr;
};

TEST_F(TriggerVolume, EnterAndExitOnceEachOnBothObjects) {
  walkTo(0);
  walkTo(0.3f);  // staying inside raises nothing more
  EXPECT_EQ(zoneLog->events, (Events{"+Walker"}));
  EXPECT_EQ(walkerLog->events, (Events{"+Zone"}));
  walkTo(5);
  EXPECT_EQ(zoneLog->events, (Events{"+Walker", "-Walker"}));
  EXPECT_EQ(walkerLog->events, (Events{"+Zone", "-Zone"}));
  EXPECT_TRUE(physics(*w).triggerOverlaps().empty());
}

TEST_F(TriggerVolume, DisablingDeactivatingOrDestroyingEndsTheOverlapWithoutExit) {
  walkTo(0);
  walker->getComponent<SphereCollider>()->setEnabled(false);
  walkTo(0.1f);
  EXPECT_EQ(zoneLog->events, (Events{"+Walker"}));
  EXPECT_TRUE(physics(*w).triggerOverlaps().empty());
  // Back on while inside: a new overlap.
  walker->getComponent<SphereCollider>()->setEnabled(true);
  walkTo(0);
  EXPECT_EQ(zoneLog->events, (Events{"+Walker", "+Walker"}));
  // Here the zone goes away instead of the walker; switching it back on with the walker still
  // inside counts as a third enter on both sides.
  zone->setActive(false);
  walkTo(0.1f);
  zone->setActive(true);
  w->step(1.0f / 60);
  EXPECT_EQ(walkerLog->events, (Events{"+Zone", "+Zone", "+Zone"}));
  w->destroyImmediate(walker);
  w->step(1.0f / 60);
  // Only the zone's log can be read now, as the walker's went with its object.
  EXPECT_EQ(zoneLog->events, (Events{"+Walker", "+Walker", "+Walker"}));
}

TEST_F(TriggerVolume, StaticObjectsRaiseNoEvents) {
  walker->setStatic(true);
  walkTo(0);
  EXPECT_TRUE(zoneLog->events.empty());
  // The walker is inside by now, but the zone turns static before the next step, so one of the
  // pair is static at each step.
  walker->setStatic(false);
  zone->setStatic(true);
  walkTo(0.2f);
  walkTo(5);
  EXPECT_TRUE(zoneLog->events.empty());
  EXPECT_TRUE(walkerLog->events.empty());
}

TEST_F(TriggerVolume, HookMayDestroyTheOtherObject) {
  zoneLog->destroyOnEnter = walker;
  walkTo(0);
  EXPECT_EQ(zoneLog->events, (Events{"+Walker"}));
  // The walker pointer dangles after the hook, so its absence is checked by name.
  EXPECT_EQ(w->find("Walker"), nullptr);
  w->step(1.0f / 60);
  EXPECT_EQ(zoneLog->events, (Events{"+Walker"}));
}

TEST_F(TriggerVolume, CharacterControllerWalksIntoIt) {
  w->destroyImmediate(walker);
  GameObject* player = w->createObject("Player");
  player->transform().setPosition({-4, 0, 0});
  auto* cc = player->addComponent<CharacterController>();
  // 40 moves of 0.1 m lead from x = -4 to the zone's centre, so one enter and no exit is expected.
  for (int i = 0; i < 40; ++i) {
    cc->Move({0.1f, 0, 0});
    w->step(1.0f / 60);
  }
  EXPECT_EQ(zoneLog->events, (Events{"+Player"}));
}

TEST(RigidbodyTest, FallsUnderGravityAndRestsOnTheGround) {
  auto w = makeWorld();
  makeBox(*w, "Ground", {0, -0.5f, 0}, {20, 1, 20}, 0, true);
  GameObject* crate = makeBox(*w, "Crate", {0, 5, 0}, {1, 1, 1});
  w->step(1.0f / 60);
  auto* body = crate->addComponent<Rigidbody>();
  // Free fall for 0.5 s covers 9.81 * 0.25 / 2, about 1.23 m, and reaches about 4.9 m/s; the
  // bounds leave room for the integration step.
  steps(*w, 30);
  float y = crate->transform().position().y;
  EXPECT_LT(y, 4.0f);  // about 1.2 m in half a second
  EXPECT_GT(y, 3.5f);
  EXPECT_LT(body->velocity().y, -3.0f);
  // The whole 4.5 m drop takes just under a second, so these 2.5 s also leave time to settle.
  steps(*w, 150);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(body->velocity().magnitude(), 0.0f, 0.05f);
  // Rays see the body where it lies.
  RaycastHit hit;
  ASSERT_TRUE(physics(*w).raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), crate);
  EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
}

// A time scale far beyond any frame: the sub-step count is capped, not wrapped around an int.
TEST(RigidbodyTest, AFrameOfAnyLengthRunsAndAWeightlessBodyAtRestStays) {
  auto w = makeWorld();
  GameObject* crate = makeBox(*w, "Crate", {0, 5, 0}, {1, 1, 1});
  crate->addComponent<Rigidbody>()->useGravity = false;
  w->step(1.0f / 60);
  // 3e38 is close to the largest float, yet the scaled frame is still finite.
  for (float scale : {1e9f, 3e38f}) {
    w->setTimeScale(scale);
    w->step(1.0f / 60);
    EXPECT_EQ(crate->transform().position(), (Vec3{0, 5, 0})) << scale;
  }
}

TEST(RigidbodyTest, RemovedComponentOrObjectLeavesNoBody) {
  auto w = makeWorld();
  GameObject* a = makeBox(*w, "A", {0, 10, 0}, {1, 1, 1});
  GameObject* b = makeBox(*w, "B", {5, 10, 0}, {1, 1, 1});
  GameObject* c = makeBox(*w, "C", {10, 10, 0}, {1, 1, 1});
  a->addComponent<Rigidbody>();
  b->addComponent<Rigidbody>();
  c->addComponent<Rigidbody>()->useGravity = false;
  steps(*w, 10);
  a->removeComponent(a->getComponent<Rigidbody>());
  w->destroy(b);
  // Lets the removal and the destruction take effect before A's resting height is read below; from
  // then on A must not fall any further.
  w->step(1.0f / 60);
  float ay = a->transform().position().y;
  steps(*w, 30);
  EXPECT_FLOAT_EQ(a->transform().position().y, ay);
  EXPECT_EQ(w->find("B"), nullptr);
  // C kept its weightless body throughout, so removing its neighbours must not have moved it.
  EXPECT_FLOAT_EQ(c->transform().position().y, 10.0f);
  // The removed body's collider stays a plain collider.
  EXPECT_TRUE(physics(*w).raycast({0, 20, 0}, {0, -1, 0}));
}

}  // namespace
}  // namespace outpost::test
