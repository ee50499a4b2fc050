// The squad-mate brain in a small level with real monsters: the formation choice, the sight
// that decides between a shot, a blow and nothing, the reload, the fall and the revive.
#include <map>

#include "tests/game/squad/SquadFixture.h"

namespace outpost::test {
namespace {

using SquadBrain = SquadLevel;

TEST(FormationPoint, DrawsOf0To119GiveTheTableWeights) {
  std::map<int, int> count;
  for (int r = 0; r <= 119; ++r) ++count[AIMain::formationPoint(r)];
  EXPECT_EQ(count, (std::map<int, int>{{-1, 2}, {0, 19}, {1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 19}}));
  for (auto [r, point] : {std::pair{0, -1}, {100, -1}, {1, 4}, {20, 4}, {21, 3}, {40, 3}, {41, 2}, {60, 2},
                          {61, 1}, {80, 1}, {81, 0}, {99, 0}, {101, 5}, {119, 5}})
    EXPECT_EQ(AIMain::formationPoint(r), point) << r;
}

TEST_F(SquadBrain, ChoosesAFormationPointEvery15SecondsWithTheTableWeights) {
  load(mateAt("John", 0));
  obj("/Player").transform().setPosition({0, 1, -60});
  AIMain& john = mate("John");
  step(1, 1.0f / 60);  // the first choice comes in the first frame
  EXPECT_EQ(john.update_pos, 0);

  // Each draw starts from the player as the target, so a draw that keeps it shows.
  const int draws = 6000;
  std::map<GameObject*, int> chosen;
  for (int i = 0; i < draws; ++i) {
    john.player = &obj("/Player");
    john.update_pos = 15;  // one more frame passes 15
    step(1, 1.0f / 60);
    ++chosen[john.player.get()];
  }
  auto expectShare = [&](GameObject* o, double weight) {
    const double expected = draws * weight / 120, sd = std::sqrt(expected * (1 - weight / 120));
    EXPECT_NEAR(chosen[o], expected, 4 * sd) << o->path();
  };
  expectShare(&obj("/Player"), 2);
  for (int k = 0; k < 6; ++k) expectShare(&obj("/AIP/Pos_" + std::to_string(k)), k == 0 || k == 5 ? 19 : 20);

  // Between choices the target stays.
  john.player = &obj("/Player");
  step(60 * 14, 1.0f / 60);
  EXPECT_EQ(john.player.get(), &obj("/Player"));
}

TEST_F(SquadBrain, ShootsBeyond3UnitsStrikesWithinAndIgnoresBeyond100) {
  struct Case {
    float range;
    bool engaged;
    const char* state;  // of the mate's state machine after the frame
    int shots;          // rounds gone from the magazine
    bool shotSound;
  };
  for (Case c : {Case{2.5f, true, "Avtomat_ready_Fither", 1, false}, Case{3.5f, true, "Pistol_ready_fire", 1, true},
                 Case{99.5f, true, "Pistol_ready_fire", 1, true}, Case{100.5f, false, "Pistol_wait", 0, false}}) {
    SCOPED_TRACE(c.range);
    load(mateAt("Mike", 0) + "," + monsterAhead("M", c.range, 300));  // it outlives a blow
    obj("/Player").transform().setPosition({0, 1, -60});
    pin("Mike");
    readyGun("Mike");
    step(1, 1.0f / 60);
    AIMain& mike = mate("Mike");
    EXPECT_NEAR(mike.hit.distance, c.range, 1e-3);
    EXPECT_EQ(mike.enemy_see, c.engaged);
    EXPECT_EQ(mike.anim_fire, c.shots > 0);
    EXPECT_EQ(mike.Moster_Select.get(), c.engaged ? &obj("/M/Model/Pozvonok") : nullptr);
    EXPECT_EQ(gun("Mike").currentBullets, 15 - c.shots);
    EXPECT_TRUE(playedState("/Mike", c.state)) << c.state;
    auto shots = obj("/Mike").getComponent<AudioSource>()->oneShots();
    EXPECT_EQ(shots.size(), c.shotSound ? 1u : 0u);
    if (c.shotSound) {
      EXPECT_EQ(shots[0].clip, "shot_pistol");
      EXPECT_EQ(obj("/Mike/Gun/Top").getComponent<Animation>()->currentClip(), "fire");
    }
    // Engaged, the sweep stops with the eyes straight ahead.
    EXPECT_EQ(obj("/Mike/Search").getComponent<Animation>()->enabled(), !c.engaged);
    // A blow goes through the weapon's close-combat path: a stun and the damage + 45 and more.
    if (c.range < 3) {
      EXPECT_LE(obj("/M").getComponent<HeathController>()->health, 300 - (gun("Mike").damage + 45));
      EXPECT_TRUE(brain("M").Shot);
    }
  }
}

TEST_F(SquadBrain, ADeadMonsterInSightEndsTheEngagement) {
  load(mateAt("Doni", 0) + "," + monsterAhead("M", 10, 50));
  obj("/Player").transform().setPosition({0, 1, -60});
  pin("Doni");
  step(1, 1.0f / 60);
  AIMain& doni = mate("Doni");
  ASSERT_TRUE(doni.enemy_see);
  obj("/M").getComponent<HeathController>()->health = 0;
  step(1, 1.0f / 60);
  EXPECT_FALSE(doni.enemy_see);
  EXPECT_EQ(doni.Monster_selected.get(), nullptr);
  EXPECT_EQ(doni.Moster_Select.get(), &obj("/M/Model/Pozvonok"));
  EXPECT_TRUE(obj("/Doni/Search").getComponent<Animation>()->enabled());
  EXPECT_EQ(state("/Doni"), "Pistol_wait");
}

TEST_F(SquadBrain, AMonsterThatLeavesTheSightLineKeepsHimEngagedUntilSeenDeadOrGone) {
  // A wall far behind the monster's place: what the sight line meets once the monster has gone.
  load(mateAt("Mike", 0) + "," + monsterAhead("M", 10) +
       R"(, {"name": "Wall", "position": [0, 1, 40], "components": [{"type": "BoxCollider", "size": [20, 4, 1]}]})");
  obj("/Player").transform().setPosition({0, 1, -60});
  pin("Mike");
  step(1, 1.0f / 60);
  AIMain& mike = mate("Mike");
  auto& agent = *obj("/Mike").getComponent<NavMeshAgent>();
  ASSERT_TRUE(mike.enemy_see);

  // Stepped aside and alive: he stays ready and edges toward the zone where it went.
  obj("/M").transform().setPosition({6, 0, 10});
  step(1, 1.0f / 60);
  EXPECT_EQ(mike.hit.gameObject(), &obj("/Wall"));
  EXPECT_TRUE(mike.enemy_see);
  EXPECT_EQ(agent.speed, AIMain::kEngagedSpeed);
  EXPECT_EQ(Vec3(agent.destination), obj("/M/Model/Pozvonok").transform().position());

  // Dead out of his sight: the next frame that meets something else ends it.
  obj("/M").getComponent<HeathController>()->health = 0;
  step(1, 1.0f / 60);
  EXPECT_FALSE(mike.enemy_see);
  EXPECT_TRUE(obj("/Mike/Search").getComponent<Animation>()->enabled());

  // Seen again and then removed while he looks at nothing: he follows again instead of
  // walking toward a zone that is no more.
  load(mateAt("Mike", 0) + "," + monsterAhead("M", 10));
  obj("/Player").transform().setPosition({0, 1, -60});
  pin("Mike");
  step(1, 1.0f / 60);
  ASSERT_TRUE(mate("Mike").enemy_see);
  world->destroy(&obj("/M"));
  step(2, 1.0f / 60);
  EXPECT_FALSE(mate("Mike").enemy_see);
  EXPECT_EQ(obj("/Mike").getComponent<NavMeshAgent>()->speed, 0);  // standing at his point
}

TEST_F(SquadBrain, ReloadsWithSpareRoundsAndStandsEngagedWithout) {
  for (int spare : {10, 0}) {
    SCOPED_TRACE(spare);
    load(mateAt("Mike", 0) + "," + monsterAhead("M", 10));
    obj("/Player").transform().setPosition({0, 1, -60});
    pin("Mike");
    world->startPending();  // the gun fills its magazine when it starts
    gun("Mike").currentBullets = 0;
    gun("Mike").bulletsLeft = spare;
    readyGun("Mike");
    const float dt = 0.25f;  // exact in binary: the 1.2 s end on a known frame
    step(1, dt);
    AIMain& mike = mate("Mike");
    auto* voice = obj("/Mike").getComponent<AudioSource>();
    ASSERT_TRUE(mike.enemy_see);
    if (spare == 0) {
      step(8, dt);
      EXPECT_TRUE(mike.enemy_see);
      EXPECT_FALSE(mike.anim_reload);
      EXPECT_FALSE(mike.anim_fire);
      EXPECT_TRUE(voice->oneShots().empty());
      EXPECT_EQ(state("/Mike"), "Pistol_ready_on");
      EXPECT_FALSE(playedState("/Mike", "Pistol_ready_fire"));
      continue;
    }
    EXPECT_TRUE(mike.anim_reload);
    EXPECT_EQ(gun("Mike").currentBullets, 10);
    EXPECT_EQ(gun("Mike").bulletsLeft, 0);
    EXPECT_TRUE(playedState("/Mike", "Pistol_ready_reload"));
    EXPECT_EQ(obj("/Mike/Gun/Top").getComponent<Animation>()->currentClip(), "reload");
    ASSERT_EQ(voice->oneShots().size(), 1u);
    EXPECT_EQ(voice->oneShots()[0].clip, "reload");
    // 1.2 s without a shot or a second reload: the wait ends in the fifth frame (1.25 s).
    step(3, dt);
    EXPECT_TRUE(mike.anim_reload);
    step(1, dt);
    EXPECT_FALSE(mike.anim_reload);
    EXPECT_EQ(gun("Mike").currentBullets, 10);
    EXPECT_EQ(voice->oneShots().size(), 1u);
    step(1, dt);
    EXPECT_EQ(gun("Mike").currentBullets, 9);
    EXPECT_EQ(voice->oneShots().back().clip, "shot_pistol");
  }
}

TEST_F(SquadBrain, FallsOutOfSightAndWakesWith80) {
  // A monster behind him looks at his back; one ahead keeps him engaged.
  load(mateAt("John", 0) + "," + monsterAhead("Ahead", 10) +
       R"(, {"template": "Monster", "name": "Behind", "position": [0, 0, -8]})");
  obj("/Player").transform().setPosition({0, 1, -60});
  pin("John");
  step(1, 1.0f / 60);
  AIMain& john = mate("John");
  ASSERT_TRUE(john.enemy_see);
  ASSERT_TRUE(brain("Behind").AIFriends);

  john.My_HP = 0;
  step(1, 1.0f / 60);
  EXPECT_FALSE(john.enabled());
  EXPECT_FALSE(obj("/John").getComponent<NavMeshAgent>()->enabled());
  EXPECT_FALSE(obj("/John").getComponent<CharacterController>()->enabled());
  EXPECT_EQ(state("/John"), "DIE_2");
  EXPECT_TRUE(obj("/John/DIE").activeSelf());
  EXPECT_FALSE(obj("/John/Dialog").activeSelf());
  // The monster that was after him turns back to the player, and no monster sees him any more.
  EXPECT_FALSE(brain("Behind").AIFriends);
  EXPECT_EQ(brain("Behind").player.get(), &obj("/Player"));
  step(5, 1.0f / 60);
  EXPECT_FALSE(brain("Behind").AIFriends);
  EXPECT_EQ(state("/John"), "DIE_2");  // off: nothing more is played

  // The revive, as the hub does it: the brain enabled again, then WakeUP by name.
  john.setEnabled(true);
  world->invoke(obj("/John"), "AIMain.WakeUP", {});
  EXPECT_EQ(john.My_HP, 80);
  EXPECT_EQ(state("/John"), "WAKE_UP");
  EXPECT_TRUE(obj("/John").getComponent<CharacterController>()->enabled());
  EXPECT_TRUE(obj("/John").getComponent<NavMeshAgent>()->enabled());
  EXPECT_TRUE(obj("/John/Dialog").activeSelf());
  EXPECT_TRUE(obj("/John/Search").getComponent<Animation>()->enabled());
  EXPECT_FALSE(john.enemy_see);
  EXPECT_EQ(john.Monster_selected.get(), nullptr);
  EXPECT_TRUE(obj("/John/DIE").activeSelf());  // the hub hides the marker
  step(1, 1.0f / 60);
  EXPECT_TRUE(john.enabled());
  RaycastHit h;  // his collider is back: eyes behind him meet him again
  ASSERT_TRUE(physics(*world).raycast({0, 1.5f, -5}, {0, 0, 1}, h, kInfinity, Monster::kSightMask));
  EXPECT_EQ(h.gameObject(), &obj("/John"));
}

TEST_F(SquadBrain, FallingAsHeSetsOffTheFrameStillRunsButHeLiesDown) {
  load(mateAt("Mike", 0));
  obj("/Player").transform().setPosition({0, 1, -60});
  AIMain& mike = mate("Mike");
  pin("Mike");
  world->startPending();
  mike.player = &obj("/AIP/Pos_0");
  mike.update_pos = 0;  // no new choice in this frame
  obj("/AIP/Pos_0").transform().setPosition({0, 0, 20});
  mike.My_HP = 0;
  step(1, 1.0f / 60);
  EXPECT_FALSE(mike.enabled());
  EXPECT_TRUE(mike.anim_walk);  // the follow step ran
  EXPECT_EQ(obj("/Mike").getComponent<NavMeshAgent>()->speed, 7);
  EXPECT_EQ(state("/Mike"), "DIE_2");
  EXPECT_FALSE(playedState("/Mike", "Pistol_run_on"));
}

TEST_F(SquadBrain, FollowsItsPointAt7AndStandsWithin5) {
  load(mateAt("Mike", 0));
  obj("/Player").transform().setPosition({0, 1, -60});
  AIMain& mike = mate("Mike");
  auto& agent = *obj("/Mike").getComponent<NavMeshAgent>();
  for (auto [z, speed, walking] : {std::tuple{20.f, 7.f, true}, {4.f, 0.f, false}, {30.f, 7.f, true}}) {
    SCOPED_TRACE(z);
    obj("/AIP/Pos_0").transform().setPosition({0, 0, z});
    for (Ref<GameObject>* p : {&mike.AIPos_0, &mike.AIPos_1, &mike.AIPos_2, &mike.AIPos_3, &mike.AIPos_4, &mike.AIPos_5})
      *p = &obj("/AIP/Pos_0");
    mike.player = &obj("/AIP/Pos_0");
    step(1, 1.0f / 60);
    EXPECT_EQ(agent.speed, speed);
    EXPECT_EQ(mike.anim_walk, walking);
    EXPECT_EQ(state("/Mike"), walking ? "Pistol_run_on" : "Pistol_run_off");
    if (walking) {
      EXPECT_EQ(Vec3(agent.destination), obj("/AIP/Pos_0").transform().position());
    }
  }
}

TEST_F(SquadBrain, FormationFollowerRunsToThePlayerBeyond15AndStandsWhenHeld) {
  load();
  auto& agent = *obj("/AIP").getComponent<NavMeshAgent>();
  auto& aip = *obj("/AIP").getComponent<AIPos>();
  struct Case {
    bool active;
    float playerZ;
    float speed;  // the agent's speed after the frame (it starts at 0)
  };
  for (Case c : {Case{true, 10, 0}, Case{true, 20, 7}, Case{true, 10, 7}, Case{false, 30, 0}}) {
    SCOPED_TRACE(c.playerZ);
    aip.active = c.active;
    obj("/Player").transform().setPosition({0, 1, c.playerZ});
    step(1, 1.0f / 60);
    EXPECT_EQ(agent.speed, c.speed);
  }
}

}  // namespace
}  // namespace outpost::test
