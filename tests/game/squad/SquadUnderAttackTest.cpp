// Monsters against the real squad: a monster that sees a squad mate wears him down by 10 a
// second, drives his pulse on the hub, and turns back to the player when he falls, whether it
// felled him or another monster did.
#include "tests/game/squad/SquadFixture.h"

namespace outpost::test {
namespace {

// A monster at the origin looking along +z at a squad mate `z` units ahead; the player far behind.
class SquadTarget : public SquadLevel {
 protected:
  void loadMate(const std::string& name, float z, float hp) {
    load(monsterAt("M", {0, 0, 0}) + "," + mateAt(name, z, R"("My_HP": )" + std::to_string(hp)));
    obj("/Player").transform().setPosition({0, 1, -40});
    pin(name);
    for (const char* p : {"/UI/J_pulse", "/UI/M_pulse", "/UI/D_pulse"}) obj(p).getComponent<Animator>()->Play("before");
  }
};

TEST_F(SquadTarget, StrikingAMateWearsHimDownAndShowsHisPulseBand) {
  struct Case {
    const char* name;
    float hp;           // before the frame; a frame of 0.25 s takes 2.5
    const char* pulse;  // the indicator of that name afterwards ("before": untouched)
    bool falls;         // and the monster turns back to the player in the same frame
  };
  for (Case c : {Case{"John", 102.5f, "pulse", false}, Case{"John", 100, "before", false},
                 Case{"Mike", 82.5f, "Pulse_Attention", false}, Case{"Mike", 32.5f, "Pulse_Attention", false},
                 Case{"Doni", 32, "Pulse_Danger", false}, Case{"John", 2.5f, "Pulse_Danger", true},
                 Case{"John", 1, "before", true}, Case{"Doni", 0, "before", true}, Case{"Bob", 50, "", false}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.hp));
    loadMate(c.name, 3, c.hp);
    step(1, 0.25f);
    Monster& m = brain("M");
    EXPECT_EQ(mate(c.name).My_HP, c.hp - 2.5f);
    EXPECT_TRUE(m.stoped);
    EXPECT_EQ(state("/M/Model"), "Attack");
    EXPECT_FALSE(attack("M").now_attack);  // a mate is wounded by the brain, never by blows
    EXPECT_EQ(m.AIFriends, !c.falls);
    EXPECT_EQ(m.player.get(), c.falls ? &obj("/Player") : &obj(std::string("/") + c.name));
    EXPECT_EQ(mate(c.name).enabled(), !c.falls);
    EXPECT_EQ(state(std::string("/") + c.name), c.falls ? "DIE_2" : "Pistol_wait");
    for (const char* who : {"John", "Mike", "Doni"})
      EXPECT_EQ(state(std::string("/UI/") + who[0] + "_pulse"), who == std::string(c.name) ? c.pulse : "before") << who;
  }
}

TEST_F(SquadTarget, AMateWornDownFallsAndIsLeftForThePlayer) {
  loadMate("John", 3, 120);
  const float dt = 0.25f;
  step(47, dt);  // 117.5 taken
  ASSERT_TRUE(brain("M").AIFriends);
  EXPECT_EQ(mate("John").My_HP, 2.5f);
  EXPECT_EQ(state("/UI/J_pulse"), "Pulse_Danger");
  step(1, dt);
  EXPECT_EQ(mate("John").My_HP, 0);
  EXPECT_FALSE(brain("M").AIFriends);
  EXPECT_EQ(brain("M").player.get(), &obj("/Player"));
  EXPECT_TRUE(obj("/John/DIE").activeSelf());
  // Fallen, he is looked through: the monster keeps to the player.
  step(8, dt);
  EXPECT_FALSE(brain("M").AIFriends);
  EXPECT_EQ(mate("John").My_HP, 0);
}

TEST_F(SquadTarget, PursuitLeavesAMateFelledElsewhereForThePlayer) {
  loadMate("Mike", 20, 50);
  step(1, 0.25f);
  Monster& m = brain("M");
  ASSERT_TRUE(m.AIFriends);
  EXPECT_FALSE(m.stoped);
  EXPECT_EQ(mate("Mike").My_HP, 50);  // out of reach: untouched

  // Another monster fells him: the pursuer finds him at or below 0 and goes for the player.
  mate("Mike").My_HP = -3;
  step(1, 0.25f);
  EXPECT_FALSE(m.AIFriends);
  EXPECT_EQ(m.player.get(), &obj("/Player"));
  step(2, 0.25f);
  EXPECT_FALSE(m.AIFriends);  // his collider is off: not seen again
  EXPECT_EQ(mate("Mike").My_HP, -3);
}

}  // namespace
}  // namespace outpost::test
