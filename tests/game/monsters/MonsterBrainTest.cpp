// The monster brain: the sight ray that switches the target to a squad mate, the stun that
// later head shots do not extend, and the blows that its strike range turns on. What it does to
// a squad mate it strikes is tested with the real squad in tests/game/squad.
#include "engine/physics/Collider.h"
#include "engine/present/AudioSource.h"
#include "tests/game/monsters/MonsterFixture.h"

namespace outpost::test {
namespace {

using MonsterBrain = MonsterLevel;

TEST_F(MonsterBrain, GroansAfter15SecondsThenAtAWholeRandomInterval) {
  load(monsterAt("M", {0, 0, 0}));
  obj("/Player").transform().setPosition({0, 1, -60});
  Monster& m = brain("M");
  auto& voice = *obj("/M").getComponent<AudioSource>();
  const float dt = 0.25f;  // exact in binary: the interval ends on a known frame

  float interval = 15;
  for (size_t groan = 1; groan <= 3; ++groan) {
    SCOPED_TRACE(groan);
    step(static_cast<int>(interval / dt), dt);  // exactly the interval: not yet
    EXPECT_EQ(voice.oneShots().size(), groan - 1);
    Random next = world->random();
    const int index = next.range(0, 5);
    const int nextInterval = next.range(15, 59);
    step(1, dt);
    ASSERT_EQ(voice.oneShots().size(), groan);
    EXPECT_EQ(voice.oneShots().back().clip, assetName(m.Sounds[index]));
    EXPECT_EQ(voice.clip, m.Sounds[index]);
    EXPECT_EQ(m.timer_sound, 0);
    EXPECT_EQ(m.random_timer_sound, nextInterval);
    interval = m.random_timer_sound;
  }
}

// The eyes of a monster at the origin sit at z 0.3; a squad mate's sphere whose near side lies
// `range` units ahead of them, while the player stands 10 units behind the monster.
TEST_F(MonsterBrain, SeesASquadMateUpTo150UnitsAhead) {
  struct Case {
    float range;
    bool seen;
  };
  // A ray's length carries float noise of a few 1e-5 at 150: the edge is probed just inside.
  for (Case c : {Case{100, true}, Case{149.995f, true}, Case{150.005f, false}, Case{151, false}}) {
    SCOPED_TRACE(c.range);
    const float eyes = 0.3f;
    load(monsterAt("M", {0, 0, 0}) + R"(, {"name": "John", "tag": "AIFriends", "position": [0, 1.72, )" +
         std::to_string(eyes + c.range + 0.5f) + R"(], "components": [{"type": "SphereCollider", "radius": 0.5}]})");
    obj("/Player").transform().setPosition({0, 1, -10});
    step(1, 1.0f / 60);
    Monster& m = brain("M");
    ASSERT_NE(m.hit.collider, nullptr);
    EXPECT_NEAR(m.hit.distance, c.range, 1e-3);
    EXPECT_EQ(m.AIFriends, c.seen);
    EXPECT_EQ(m.player.get(), c.seen ? &obj("/John") : &obj("/Player"));
  }
}

TEST_F(MonsterBrain, SightIgnoresUntaggedCollidersAndLayerOne) {
  // A wall on layer 1 is looked through; an untagged wall hides the squad mate behind it.
  for (int wallLayer : {1, 0}) {
    SCOPED_TRACE(wallLayer);
    load(monsterAt("M", {0, 0, 0}) + R"(, {"name": "Wall", "layer": )" + std::to_string(wallLayer) +
         R"(, "position": [0, 1.72, 5], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
         {"name": "Mike", "tag": "AIFriends", "position": [0, 1.72, 20], "components": [{"type": "BoxCollider"}]})");
    step(1, 1.0f / 60);
    EXPECT_EQ(brain("M").AIFriends, wallLayer == 1);
  }
}

TEST_F(MonsterBrain, HeadShotsDuringAStunDoNotExtendIt) {
  // The player far away, so the monster pursues once the stun ends.
  load(monsterAt("M", {0, 0, 0}));
  obj("/Player").transform().setPosition({0, 1, -40});
  const float dt = 0.25f;  // exact in binary: the 4 s end on a known frame
  step(1, dt);
  Monster& m = brain("M");
  auto& agent = *obj("/M").getComponent<NavMeshAgent>();

  m.ShotHead();
  for (int frame = 1; frame <= 16; ++frame) {
    if (frame == 4 || frame == 12) m.ShotHead();  // 1 s and 3 s into the stun
    step(1, dt);
    SCOPED_TRACE(frame);
    if (frame < 16) {
      EXPECT_TRUE(m.Shot);
      EXPECT_EQ(agent.speed, 0);
    }
  }
  EXPECT_FALSE(m.Shot);  // 4 s after the first shot
  EXPECT_EQ(m.shot_time, 0);
  EXPECT_EQ(agent.speed, m.speed_monster);  // back to pursuit in the same frame
  EXPECT_EQ(state("/M/Model"), "walking");
  auto played = obj("/M/Model").getComponent<Animator>()->played();
  EXPECT_EQ(std::count(played.begin(), played.end(), "Shot"), 3);
}

TEST_F(MonsterBrain, StrikesWithin5UnitsAndPursuesBeyond) {
  load(monsterAt("M", {0, 0, 0}));
  auto& agent = *obj("/M").getComponent<NavMeshAgent>();
  struct Case {
    float z;
    bool stoped, nowAttack;
    float speed;
  };
  // The player's origin is 1 unit up: these are his distances from the monster's root.
  for (Case c : {Case{4.8f, true, true, 0}, Case{30, false, false, 3}}) {
    SCOPED_TRACE(c.z);
    obj("/Player").transform().setPosition({0, 1, c.z});
    step(1, 1.0f / 60);
    EXPECT_EQ(brain("M").stoped, c.stoped);
    EXPECT_EQ(attack("M").now_attack, c.nowAttack);
    EXPECT_EQ(agent.speed, c.speed);
    EXPECT_EQ(state("/M/Model"), c.stoped ? "Attack" : "walking");
  }
}

TEST_F(MonsterBrain, BlowTimeCarriesOverBetweenApproaches) {
  load(monsterAt("M", {0, 0, 0}));
  const float dt = 0.25f;
  auto near = [&] {
    Vec3 m = obj("/M").transform().position();
    obj("/Player").transform().setPosition(m + Vec3{0, 1, 3});
  };
  near();
  step(2, dt);  // 0.5 s gathered, no blow yet
  EXPECT_EQ(logCount("ATTACK NOW"), 0);
  EXPECT_FLOAT_EQ(attack("M").time_attack, 0.5f);

  obj("/Player").transform().setPosition({0, 1, -60});
  step(2, dt);  // pursuing: the flag is down, the time is kept
  EXPECT_FALSE(attack("M").now_attack);
  EXPECT_FLOAT_EQ(attack("M").time_attack, 0.5f);

  near();
  step(1, dt);  // 0.75 s: the first blow of this approach lands at once
  EXPECT_EQ(logCount("ATTACK NOW"), 1);
  EXPECT_LT(hub().heath, 100);
  EXPECT_EQ(state("/UI/Pain"), "Pain_Now");
  EXPECT_EQ(attack("M").time_attack, 0);

  step(2, dt);  // then one every 0.7 s and a bit: on the third frame
  EXPECT_EQ(logCount("ATTACK NOW"), 1);
  step(1, dt);
  EXPECT_EQ(logCount("ATTACK NOW"), 2);
}

}  // namespace
}  // namespace outpost::test
