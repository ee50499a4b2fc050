// Pause freezes every timer of the level, because each one counts frame time; restart loads
// scene 0 afresh and keeps the preferences; ReGame leaves the time scale as it finds it.
#include <algorithm>

#include "tests/game/monsters/MonsterFixture.h"

namespace outpost::test {
namespace {

class PauseRestart : public MonsterLevel {
 protected:
  void loadLevel() {
    world = makeWorld(sourcePath("tests/game/monsters/fixtures"), 3);
    SceneResult r = world->require<SceneLoader>().load("0");
    ASSERT_TRUE(r.ok) << r.error;
  }
  std::vector<Monster*> monsters() const { return world->findObjectsOfType<Monster>(); }
};

TEST_F(PauseRestart, PauseFreezesEveryTimerAndContinueResumesThem) {
  loadLevel();
  step(1, 0.1f);  // the first wave: five monsters 21 to 35 units ahead
  auto mons = monsters();
  ASSERT_EQ(mons.size(), 5u);
  // Nearest to the player first: the player stands at the nearest, the farthest walks.
  std::sort(mons.begin(), mons.end(),
            [](Monster* a, Monster* b) { return a->transform().position().z < b->transform().position().z; });
  Monster& near = *mons[0];
  Monster& stunned = *mons[1];
  obj("/Player").transform().setPosition(near.transform().position() + Vec3{0, 1, -2});
  step(3, 0.1f);
  stunned.ShotHead();
  hub().play_animation = true;  // the fire cooldown runs
  GameObject* body = &mons[2]->gameObject();
  body->getComponent<HeathController>()->ApplyDamage(1000);  // removal due in 15 s
  Ref<GameObject> bodyRef = body;
  step(2, 0.1f);

  struct Timers {
    float create, groan, stun, blow, cooldown;
    Vec3 walker;
    bool operator==(const Timers&) const = default;
  };
  auto& spawner = *obj("/Spawner").getComponent<EnemuCreate>();
  auto& blow = *near.gameObject().getComponent<MonsterAttack>();
  Monster& walker = *mons[4];
  ASSERT_GT(Vec3::distance(walker.transform().position(), obj("/Player").transform().position()), 6);
  auto timers = [&] {
    return Timers{spawner.create,   near.timer_sound,     stunned.shot_time,
                  blow.time_attack, hub().time_animation, walker.transform().position()};
  };
  const Timers before = timers();
  ASSERT_GT(before.stun, 0);
  ASSERT_GT(before.blow, 0);
  ASSERT_GT(before.cooldown, 0);
  const float health = hub().heath;

  hub().PauseGame();
  EXPECT_EQ(world->timeScale(), 0);
  EXPECT_TRUE(obj("/UI/PausePanel").activeSelf());
  step(60 * 20, 1.0f / 60);  // 20 s of real time
  EXPECT_EQ(timers(), before);
  EXPECT_EQ(hub().heath, health);
  EXPECT_TRUE(bodyRef);
  EXPECT_EQ(hub().CountMonsters_2, 4);  // no wave either

  hub().ContinueGame();
  EXPECT_EQ(world->timeScale(), 1);
  EXPECT_FALSE(obj("/UI/PausePanel").activeSelf());
  step(2, 0.1f);
  EXPECT_GT(spawner.create, before.create);
  EXPECT_GT(near.timer_sound, before.groan);
  EXPECT_NE(walker.transform().position(), before.walker);
  step(10 * 15, 0.1f);
  EXPECT_FALSE(bodyRef);  // the body went away 15 s after its death, counting play time only
}

TEST_F(PauseRestart, ReGameWhilePausedStartsTheNewSceneFrozenAndReloadGameDoesNot) {
  for (bool viaReGame : {true, false}) {
    SCOPED_TRACE(viaReGame ? "ReGame" : "ReloadGame");
    loadLevel();
    step(1, 0.1f);
    hub().heath = 12;
    hub().CountKill = 4;
    world->prefs().setInt("Kill", 9);
    hub().PauseGame();
    if (viaReGame)
      hub().ReGame();
    else
      hub().ReloadGame();
    step(1, 0.1f);  // the load is carried out at the end of this frame

    EXPECT_EQ(world->timeScale(), viaReGame ? 0 : 1);
    EXPECT_EQ(hub().heath, 100);  // a new hub
    EXPECT_EQ(hub().CountKill, 0);
    EXPECT_FALSE(obj("/UI/PausePanel").activeSelf());
    EXPECT_EQ(world->prefs().getInt("Kill"), 9);
    step(3, 0.1f);
    EXPECT_EQ(hub().CountMonsters_2, viaReGame ? 0 : 5);
  }
}

}  // namespace
}  // namespace outpost::test
