// A monster's blow on the hub: damage, the pulse bands with their exact edges, the pain that
// only a living player feels, and the death state that every blow below zero runs again. The
// water volume puts the hub into the same death state without touching the health.
#include <cmath>

#include "engine/present/AudioSource.h"
#include "game/player/WaterDie.h"
#include "tests/game/monsters/MonsterFixture.h"

namespace outpost::test {
namespace {

class Blow : public MonsterLevel {
 protected:
  void SetUp() override {
    load(monsterAt("M", {0, 0, 30}));
    step(1, 1.0f / 60);  // every behaviour has started
    obj("/UI/Pulse").getComponent<Animator>()->Play("before");
  }

  // The damage the next blow will draw: the blow of a living player draws the pain cry first.
  float nextDamage(bool alive) const {
    Random r = world->random();
    if (alive) r.range(0, 2);
    return r.range(1.0f, 15.0f);
  }

  // Sets the health so that the next blow leaves exactly `after` (searching the floats next
  // to after + damage, since the subtraction rounds).
  bool aimAt(float after) {
    const float dmg = nextDamage(true);
    float h = after + dmg;
    for (int i = 0; i < 64; ++i, h = std::nextafter(h, 0.0f))
      if (h - dmg == after) return hub().heath = h, true;
    for (h = after + dmg; h < after + dmg + 1; h = std::nextafter(h, 1e9f))
      if (h - dmg == after) return hub().heath = h, true;
    return false;
  }
};

TEST_F(Blow, HealthBandsPlayThePulseAndItsEdgesLeaveItAlone) {
  struct Case {
    float after;
    const char* pulse;
  };
  for (Case c : {Case{90, "pulse"}, Case{80.5f, "pulse"}, Case{80, "before"}, Case{50, "Pulse_Attention"},
                 Case{30, "before"}, Case{10, "Pulse_Danger"}, Case{0, "before"}}) {
    SCOPED_TRACE(c.after);
    obj("/UI/Pulse").getComponent<Animator>()->Play("before");
    ASSERT_TRUE(aimAt(c.after));
    attack("M").Attack_now();
    EXPECT_EQ(hub().heath, c.after);
    EXPECT_EQ(state("/UI/Pulse"), c.pulse);
    EXPECT_EQ(logCount("DIE"), 0);  // 0 is not below zero
  }
}

TEST_F(Blow, LivingPlayerIsPushedLowersHisWeaponAndCries) {
  hub().ready_ok = true;  // aiming
  hub().Aim->setActive(true);
  auto& sounds = *obj("/UI").getComponent<AudioSource>();
  const size_t cries = sounds.oneShots().size();
  const float dmg = nextDamage(true);
  attack("M").Attack_now();

  EXPECT_FLOAT_EQ(hub().heath, 100 - dmg);
  EXPECT_GE(dmg, 1);
  EXPECT_LE(dmg, 15);
  EXPECT_TRUE(obj("/Player").getComponent<MoveController>()->addforce);
  EXPECT_FALSE(hub().ready_ok);  // the weapon went down
  EXPECT_FALSE(obj("/UI/Aim").activeSelf());
  EXPECT_EQ(state("/Player"), "Pistol_pain");
  EXPECT_EQ(sounds.oneShots().size(), cries + 1);
  EXPECT_FALSE(attack("M").now_attack);
  // The log carries the blow and the health that is left.
  ASSERT_GE(world->log().entries().size(), 2u);
  EXPECT_EQ(logCount("ATTACK NOW"), 1);
}

TEST_F(Blow, ZeroDoesNotKillAndEveryLaterBlowRunsTheDeathAgain) {
  ASSERT_TRUE(aimAt(0));
  attack("M").Attack_now();
  EXPECT_EQ(hub().heath, 0);
  EXPECT_EQ(logCount("DIE"), 0);
  EXPECT_TRUE(obj("/UI/Pulse").activeSelf());

  auto& move = *obj("/Player").getComponent<MoveController>();
  auto& look = *obj("/Player").getComponent<ViewController>();
  auto& sounds = *obj("/UI").getComponent<AudioSource>();
  for (int blow = 1; blow <= 3; ++blow) {
    SCOPED_TRACE(blow);
    move.addforce = false;
    obj("/Player").getComponent<Animator>()->Play("idle");
    const size_t cries = sounds.oneShots().size();
    const float before = hub().heath;
    const float dmg = nextDamage(false);
    attack("M").Attack_now();

    EXPECT_FLOAT_EQ(hub().heath, before - dmg);  // damage still lands
    EXPECT_FALSE(move.addforce);                 // but no push, no cry, no pain state
    EXPECT_EQ(sounds.oneShots().size(), cries);
    EXPECT_EQ(state("/Player"), "DIE");
    EXPECT_EQ(logCount("DIE"), blow);
  }
  // The death state.
  EXPECT_FALSE(obj("/UI/Pulse").activeSelf());
  EXPECT_FALSE(obj("/UI/Aim").activeSelf());
  EXPECT_FALSE(obj("/UI/Ready").activeSelf());
  EXPECT_FALSE(obj("/UI/Fire").activeSelf());
  EXPECT_FALSE(obj("/UI/Reload").activeSelf());
  EXPECT_TRUE(obj("/UI/Dead").activeSelf());
  EXPECT_TRUE(obj("/UI/DieScreen").activeSelf());
  EXPECT_TRUE(hub().play_animation);
  EXPECT_FALSE(hub().ready_ok);
  EXPECT_FALSE(move.active_walk);
  EXPECT_FALSE(look.enabled());
  EXPECT_FALSE(look.mouser_Y);
  EXPECT_FALSE(look.ready_num);
}

TEST_F(Blow, AMonsterStandingAtThePlayerKillsHimInTheEnd) {
  obj("/Player").transform().setPosition(obj("/M").transform().position() + Vec3{0, 1, 2});
  step(60 * 30, 1.0f / 60);  // 30 s: about 43 blows of at most 15
  EXPECT_LT(hub().heath, 0);
  EXPECT_GE(logCount("DIE"), 1);
  EXPECT_EQ(state("/Player"), "DIE");
}

TEST_F(Blow, ADueBlowOutlivesTheBrainButNoneFollowsIt) {
  obj("/Player").transform().setPosition(obj("/M").transform().position() + Vec3{0, 1, 2});
  const float dt = 0.25f;
  step(1, dt);  // the brain raises the flag
  ASSERT_TRUE(attack("M").now_attack);
  obj("/M").getComponent<HeathController>()->ApplyDamage(1000);

  step(2, dt);  // 0.75 s gathered: the due blow lands
  ASSERT_EQ(obj("/M").getComponent<Monster>(), nullptr);
  EXPECT_EQ(logCount("ATTACK NOW"), 1);
  EXPECT_FALSE(attack("M").now_attack);
  step(20, dt);  // nobody raises the flag again
  EXPECT_EQ(logCount("ATTACK NOW"), 1);
}

using Water = MonsterLevel;

TEST_F(Water, PlayerDiesInItOthersDoNot) {
  load(R"({"name": "Lake", "layer": 1, "position": [0, 0, 20],
           "components": [{"type": "BoxCollider", "size": [10, 4, 10], "isTrigger": true}, {"type": "water_die"}]},
          {"name": "Log", "position": [0, 0.5, 40], "components": [{"type": "SphereCollider"}]})");
  step(1, 1.0f / 60);
  // Aiming, with some health lost.
  hub().READY("");
  ASSERT_TRUE(hub().ready_ok);
  hub().heath = 42.5f;

  obj("/Log").transform().setPosition({0, 0.5f, 20});
  step(2, 1.0f / 60);
  EXPECT_EQ(logCount("DIE"), 0);

  obj("/Player").transform().setPosition({0, 1, 20});
  step(2, 1.0f / 60);
  EXPECT_EQ(logCount("DIE"), 1);
  EXPECT_EQ(hub().heath, 42.5f);
  EXPECT_FALSE(hub().ready_ok);
  EXPECT_EQ(state("/Player"), "DIE");
  auto played = obj("/Player").getComponent<Animator>()->played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "Pistol_ready_off"), 0);  // no lowering
  EXPECT_FALSE(obj("/UI/Fire").activeSelf());
  EXPECT_FALSE(obj("/UI/Reload").activeSelf());
}

TEST_F(Water, PlayerStandingInItWhenTheLevelStartsDies) {
  // The first frame's trigger events come before the behaviours start.
  load(R"({"name": "Lake", "layer": 1, "position": [0, 0, 0],
           "components": [{"type": "BoxCollider", "size": [10, 4, 10], "isTrigger": true}, {"type": "water_die"}]})");
  step(1, 1.0f / 60);
  EXPECT_EQ(logCount("DIE"), 1);
  EXPECT_EQ(state("/Player"), "DIE");
  EXPECT_EQ(obj("/Lake").getComponent<water_die>()->UIControl.get(), &obj("/UI"));
}

}  // namespace
}  // namespace outpost::test
