// The spawner: the first wave at the first frame, cap growth, the hard limit tested once
// before a wave, the interval draw, placement and the marks it gives its monsters.
#include <cmath>
#include <set>

#include "tests/game/monsters/MonsterFixture.h"

namespace outpost::test {
namespace {

class Spawner : public MonsterLevel {
 protected:
  void loadSpawners(const std::string& extraFields = "") {
    load(R"({"name": "North", "position": [3, 2, 60],
             "components": [{"type": "EnemuCreate", "Monster": "$Monster", "UI": "/UI", "first": true)" +
         extraFields + R"(}]},
            {"name": "South", "position": [-20, 0, -10],
             "components": [{"type": "EnemuCreate", "Monster": "$Monster", "UI": "/UI", "first": false}]})");
  }
  EnemuCreate& spawner(const std::string& n) const { return *obj("/" + n).getComponent<EnemuCreate>(); }
  std::vector<HeathController*> monstersOf(bool first) const {
    std::vector<HeathController*> out;
    for (auto* h : world->findObjectsOfType<HeathController>())
      if (h->firts == first) out.push_back(h);
    return out;
  }
};

TEST_F(Spawner, FirstFrameSendsAWaveOfFiveEachPlacedToMinusZ) {
  loadSpawners();
  step(1, 1.0f / 60);
  EXPECT_EQ(hub().CountMonsters_2, 5);  // North is `first`
  EXPECT_EQ(hub().CountMonsters, 5);
  for (const char* n : {"North", "South"}) {
    SCOPED_TRACE(n);
    EnemuCreate& s = spawner(n);
    EXPECT_GE(s.limit_monsters, 6);
    EXPECT_LE(s.limit_monsters, 7);
    EXPECT_GE(s.random, 10);
    EXPECT_LE(s.random, 40 + 59);
    EXPECT_EQ(s.random, std::floor(s.random));
    EXPECT_EQ(s.create, 0);
    ASSERT_NE(s.track.get(), nullptr);
  }
  for (bool first : {true, false}) {
    auto mons = monstersOf(first);
    ASSERT_EQ(mons.size(), 5u);
    for (auto* h : mons) {
      GameObject& m = h->gameObject();
      EXPECT_EQ(m.name().rfind("Monster_", 0), 0u) << m.name();
      EXPECT_GE(h->health, 20);
      EXPECT_LE(h->health, 100 + 99);
      EXPECT_EQ(h->health, std::floor(h->health));
      EXPECT_NE(m.getComponent<Monster>(), nullptr);
    }
  }
}

TEST_F(Spawner, PlacesEachMonsterWholeUnits5To19TowardMinusZAtItsHeight) {
  load(R"({"name": "Lone", "position": [3, 2, 60],
           "components": [{"type": "EnemuCreate", "Monster": "$Monster", "UI": "/UI", "limit_monsters": 150}]})");
  const Vec3 from = obj("/Lone").transform().position();
  // The wave comes in the Update pass: the agents have not moved their copies yet.
  world->step(1.0f / 60);
  std::set<int> offsets;
  for (auto* h : world->findObjectsOfType<HeathController>()) {
    Vec3 p = h->transform().position();
    const float k = from.z - p.z;
    EXPECT_EQ(p.x, from.x);
    EXPECT_EQ(p.y, from.y);
    EXPECT_EQ(k, std::round(k));
    EXPECT_EQ(h->transform().rotation().eulerAngles(), Vec3{});
    offsets.insert(static_cast<int>(std::round(k)));
  }
  ASSERT_EQ(world->findObjectsOfType<HeathController>().size(), 150u);
  EXPECT_EQ(*offsets.begin(), 5);
  EXPECT_EQ(*offsets.rbegin(), 19);
}

TEST_F(Spawner, LaterWaveReplacesTheDeadAndTheCapsGrowth) {
  loadSpawners();
  step(1, 1.0f / 60);
  EnemuCreate& s = spawner("South");
  // Two of South's monsters die.
  auto mons = monstersOf(false);
  mons[0]->ApplyDamage(1000);
  mons[1]->ApplyDamage(1000);
  ASSERT_EQ(hub().CountMonsters, 3);
  ASSERT_EQ(hub().CountMonsters_2, 5);  // North's count is its own
  const int cap = s.limit_monsters;
  const float interval = s.random;

  // Nothing before the interval has passed.
  s.create = interval - 0.5f;
  step(1, 0.25f);
  EXPECT_EQ(hub().CountMonsters, 3);
  step(2, 0.25f);
  EXPECT_EQ(hub().CountMonsters, cap);
  EXPECT_EQ(static_cast<int>(monstersOf(false).size()), 2 + cap);  // two bodies still lie there
  EXPECT_GE(s.limit_monsters, cap + 1);
  EXPECT_LE(s.limit_monsters, cap + 2);
}

TEST_F(Spawner, HardLimitIsTestedOnceBeforeAWave) {
  struct Case {
    int count, limit, cap;
    int created;
    bool capGrows;
  };
  for (Case c : {Case{99, 100, 120, 21, true}, Case{100, 100, 120, 0, false}, Case{130, 100, 120, 0, false},
                 Case{3, 100, 5, 2, true}, Case{7, 100, 5, 0, true}}) {
    SCOPED_TRACE(c.count);
    load(R"({"name": "S", "components": [{"type": "EnemuCreate", "Monster": "$Monster", "UI": "/UI",
             "All_monster_limit": )" +
         std::to_string(c.limit) + R"(, "limit_monsters": )" + std::to_string(c.cap) + "}]}");
    hub().CountMonsters = c.count;
    step(1, 1.0f / 60);
    EnemuCreate& s = *obj("/S").getComponent<EnemuCreate>();
    EXPECT_EQ(static_cast<int>(world->findObjectsOfType<HeathController>().size()), c.created);
    EXPECT_EQ(hub().CountMonsters, c.count + c.created);
    if (c.capGrows) {
      EXPECT_GE(s.limit_monsters, c.cap + 1);
      EXPECT_LE(s.limit_monsters, c.cap + 2);
    } else {
      EXPECT_EQ(s.limit_monsters, c.cap);
    }
    // The timer restarts in every case.
    EXPECT_EQ(s.create, 0);
    EXPECT_GE(s.random, 10);
  }
}

TEST_F(Spawner, FirstMarksItsMonstersAndTheirDeathsCountOnItsCounter) {
  loadSpawners(R"(, "heath_monster": 1)");
  step(1, 1.0f / 60);
  for (auto* h : monstersOf(true)) EXPECT_LE(h->health, 100);  // 20 to 1 + 99
  monstersOf(true)[0]->ApplyDamage(1000);
  EXPECT_EQ(hub().CountMonsters_2, 4);
  EXPECT_EQ(hub().CountMonsters, 5);
  monstersOf(false)[0]->ApplyDamage(1000);
  EXPECT_EQ(hub().CountMonsters, 4);
  EXPECT_EQ(hub().CountKill, 2);
}

TEST_F(Spawner, ZeroFrameTimeSendsNoWave) {
  loadSpawners();
  world->setTimeScale(0);
  step(10, 1.0f / 60);
  EXPECT_EQ(hub().CountMonsters, 0);
  world->setTimeScale(1);
  step(1, 1.0f / 60);
  EXPECT_EQ(hub().CountMonsters, 5);
}

}  // namespace
}  // namespace outpost::test

namespace outpost::test {
namespace {

class SpawnerLimits : public Spawner {};

// Fields and counters a scene or the console may set to the ends of int: the draws and the
// counts stay in range (signed overflow would be undefined behaviour) and hold at the top.
TEST_F(SpawnerLimits, IntExtremesStayInRangeAndCountsHoldAtTheTop) {
  constexpr int kMax = std::numeric_limits<int>::max();
  loadSpawners(R"(, "max_time": 2147483647, "heath_monster": 2147483647, "limit_monsters": 2147483647,
                  "All_monster_limit": 2147483647)");
  hub().CountMonsters_2 = kMax - 1;  // North's wave is one monster, its cap then grows past the top
  step(1, 1.0f / 60);
  EnemuCreate& north = spawner("North");
  EXPECT_EQ(north.limit_monsters, kMax);
  EXPECT_GE(north.random, 10);
  EXPECT_LE(north.random, static_cast<float>(kMax));
  ASSERT_EQ(monstersOf(true).size(), 1u);
  HeathController* m = monstersOf(true)[0];
  EXPECT_GE(m->health, 20);

  hub().CountKill = kMax;
  world->prefs().setInt("Kill", kMax);
  m->ApplyDamage(m->health + 1);
  EXPECT_EQ(hub().CountKill, kMax);
  EXPECT_EQ(world->prefs().getInt("Kill"), kMax);
  EXPECT_EQ(hub().CountMonsters_2, kMax - 1);

  hub().CountMonsters = std::numeric_limits<int>::min();
  HeathController* s = monstersOf(false).at(0);
  s->ApplyDamage(s->health + 1);
  EXPECT_EQ(hub().CountMonsters, std::numeric_limits<int>::min());
}

// A monster that carries a spawner of its own kind, asking for 100,000 at a time: each frame
// creates at most the World's per-frame limit of objects and says so in one log line.
TEST_F(SpawnerLimits, SelfCopyingSpawnerMeetsThePerFrameLimit) {
  load(R"({"template": "Monster", "name": "Breeder", "position": [0, 0, 40],
           "children": [{"name": "Nest", "components": [{"type": "EnemuCreate", "Monster": "..", "UI": "/UI",
                         "limit_monsters": 100000, "All_monster_limit": 2147483647}]}]})");
  const size_t before = world->allObjects().size();
  for (int frame = 1; frame <= 2; ++frame) {
    world->step(1.0f / 60);
    EXPECT_LE(world->allObjects().size() - before, frame * limits::kMaxCreatedPerFrame) << "frame " << frame;
  }
  int limitLines = 0;
  for (const auto& e : world->log().entries()) limitLines += e.text.rfind("limit reached: ", 0) == 0;
  EXPECT_EQ(limitLines, 2);
  EXPECT_GT(world->allObjects().size() - before, limits::kMaxCreatedPerFrame);  // the limit, not less
  world.reset();  // its limit lines are expected errors, not the fixture's faults
}

// A wave larger than one frame may create: the living count names only the monsters that
// exist, and the wave goes on the next frame.
TEST_F(SpawnerLimits, WaveCutByThePerFrameLimitCountsOnlyItsMonsters) {
  load(R"({"name": "S", "components": [{"type": "EnemuCreate", "Monster": "$Monster", "UI": "/UI",
           "limit_monsters": 100000, "All_monster_limit": 2147483647}]})");
  world->step(1.0f / 60);
  const auto first = static_cast<int>(world->findObjectsOfType<HeathController>().size());
  ASSERT_GT(first, 0);
  ASSERT_LT(first, 100000);
  EXPECT_EQ(hub().CountMonsters, first);
  world->step(1.0f / 60);
  const auto second = static_cast<int>(world->findObjectsOfType<HeathController>().size());
  EXPECT_GT(second, first);
  EXPECT_EQ(hub().CountMonsters, second);
  world.reset();  // its limit lines are expected errors, not the fixture's faults
}

}  // namespace
}  // namespace outpost::test
