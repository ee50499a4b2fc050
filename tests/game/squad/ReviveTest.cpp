// The revive end to end: a fallen mate's marker offers its code to the hub, the take button
// plays "WAKE_UP", and a second later the hub wakes his brain by name, pulses his indicator and
// hides the marker; he stands again with 80 health and fights on.
#include "game/player/AddAmmo.h"
#include "game/player/UIControl.h"
#include "tests/game/squad/SquadFixture.h"

namespace outpost::test {
namespace {

using Revive = SquadLevel;

TEST_F(Revive, TheTakeButtonAtAFallenMateWakesHimASecondLater) {
  struct Case {
    const char* name;
    int code;
    const char* pulse;
  };
  for (Case c : {Case{"John", 99, "/UI/J_pulse"}, Case{"Mike", 98, "/UI/M_pulse"}, Case{"Doni", 97, "/UI/D_pulse"}}) {
    SCOPED_TRACE(c.name);
    // The templates' marker offers 99; the level gives each mate his own code.
    load(mateAt(c.name, 3));
    obj(std::string("/") + c.name + "/DIE").getComponent<AddAmmo>()->type_ammo = c.code;
    const std::string mateName = c.name;
    pin(mateName);
    const float dt = 0.25f;
    AIMain& m = mate(mateName);
    m.My_HP = 0;
    step(1, dt);
    ASSERT_FALSE(m.enabled());
    GameObject& marker = obj("/" + mateName + "/DIE");
    ASSERT_TRUE(marker.activeSelf());

    // The player stands 3.2 units from the marker: it offers the revive.
    step(1, dt);
    EXPECT_EQ(hub().take_now, c.code);
    EXPECT_TRUE(obj("/UI/Take").activeSelf());

    world->invoke(obj("/UI"), "UIControl.take", {});
    EXPECT_EQ(state("/" + mateName), "WAKE_UP");
    EXPECT_TRUE(hub().wake_up);
    step(3, dt);  // 0.75 s: still down
    EXPECT_FALSE(m.enabled());
    EXPECT_EQ(m.My_HP, 0);
    step(2, dt);  // past 1 s: woken
    EXPECT_TRUE(m.enabled());
    EXPECT_EQ(m.My_HP, 80);
    EXPECT_TRUE(obj("/" + mateName).getComponent<CharacterController>()->enabled());
    EXPECT_TRUE(obj("/" + mateName).getComponent<NavMeshAgent>()->enabled());
    EXPECT_TRUE(obj("/" + mateName + "/Dialog").activeSelf());
    EXPECT_FALSE(marker.activeSelf());
    EXPECT_EQ(state(c.pulse), "pulse");
    EXPECT_EQ(hub().take_now, 0);
    EXPECT_FALSE(obj("/UI/Take").activeSelf());

    // Up again, his brain runs: he stands at his point, nothing more to wake.
    step(8, dt);
    EXPECT_TRUE(m.enabled());
    EXPECT_EQ(m.My_HP, 80);
    EXPECT_FALSE(marker.activeSelf());
  }
}

TEST_F(Revive, AnotherFallenMateInReachWithinTheSecondIsRevivedWithoutAPress) {
  // John and Mike lie 3 units from the player, side by side: John's marker came last, so it
  // holds the hub's code when take is pressed.
  load(mateAt("Mike", 3) + "," + mateAt("John", 3));
  obj("/Mike").transform().setPosition({1, 0, 3});
  obj("/John").transform().setPosition({-1, 0, 3});
  obj("/Mike/DIE").getComponent<AddAmmo>()->type_ammo = 98;
  pin("Mike");
  pin("John");
  const float dt = 0.25f;
  mate("Mike").My_HP = 0;
  mate("John").My_HP = 0;
  step(2, dt);
  ASSERT_EQ(hub().take_now, 99);
  world->invoke(obj("/UI"), "UIControl.take", {});
  step(5, dt);  // past 1 s: John is up, and Mike's marker offers his code again
  EXPECT_TRUE(mate("John").enabled());
  EXPECT_FALSE(mate("Mike").enabled());
  EXPECT_EQ(hub().take_now, 98);
  step(5, dt);  // the wait's second round acts on it
  EXPECT_TRUE(mate("Mike").enabled());
  EXPECT_EQ(mate("Mike").My_HP, 80);
  EXPECT_FALSE(obj("/Mike/DIE").activeSelf());
  EXPECT_EQ(state("/UI/M_pulse"), "pulse");
}

}  // namespace
}  // namespace outpost::test
