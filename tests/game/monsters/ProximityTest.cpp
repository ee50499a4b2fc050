// The proximity sound: three nested zones share one level, which climbs and falls one zone at
// a time and counts zones, not monsters.
#include <functional>

#include "engine/physics/Collider.h"
#include "engine/present/AudioSource.h"
#include "game/monsters/SoundMonster.h"
#include "tests/game/monsters/MonsterFixture.h"

namespace outpost::test {
namespace {

// Zones of radius 30, 20 and 10 around (0, 0, 100); the outer one is the main object with the
// sound. "Monsters" are single colliders tagged as hit zones are, moved by hand.
class Proximity : public ::testing::Test {
 protected:
  void SetUp() override {
    world = makeWorld();
    auto zone = [](int variant, float radius, float maxv, float minv) {
      return R"({"type": "SphereCollider", "radius": )" + std::to_string(radius) + R"(, "isTrigger": true},
        {"type": "SoundMonster", "variant": )" +
             std::to_string(variant) + R"(, "maxvolume": )" + std::to_string(maxv) + R"(, "minvolume": )" +
             std::to_string(minv) + R"(, "TriggerMain": "/Zones"})";
    };
    std::string json = R"({"format": 1, "name": "zones", "objects": [
      {"name": "Zones", "layer": 1, "position": [0, 0, 100],
       "components": [{"type": "AudioSource", "clip": "tension", "loop": true}, )" +
                       zone(0, 30, 0.3f, 0.0f) + R"(],
       "children": [
         {"name": "Middle", "layer": 1, "components": [)" +
                       zone(1, 20, 0.6f, 0.3f) + R"(]},
         {"name": "Inner", "layer": 1, "components": [)" +
                       zone(2, 10, 1.0f, 0.6f) + R"(]}]},
      {"name": "A", "tag": "monster", "components": [{"type": "SphereCollider", "radius": 0.3}]},
      {"name": "B", "tag": "monster", "components": [{"type": "SphereCollider", "radius": 0.3}]},
      {"name": "Crate", "components": [{"type": "SphereCollider", "radius": 0.3}]}]})";
    SceneResult r = world->require<SceneLoader>().loadFromString(json, "zones");
    ASSERT_TRUE(r.ok) << r.error;
    steps(*world, 1);
  }
  // Puts a collider at `d` units from the centre and runs a frame.
  void at(const char* name, float d) {
    world->findPath(std::string("/") + name)->transform().setPosition({0, 0, 100 - d});
    steps(*world, 1);
  }
  int level() const { return main().see; }
  SoundMonster& main() const { return *world->findPath("/Zones")->getComponent<SoundMonster>(); }
  AudioSource& sound() const { return *world->findPath("/Zones")->getComponent<AudioSource>(); }

  std::unique_ptr<World> world;
};

TEST_F(Proximity, LevelClimbsAndFallsZoneByZone) {
  at("Crate", 5);  // untagged: ignored
  EXPECT_EQ(level(), 0);
  struct Move {
    float d;
    int level;
    bool playing;
    float volume;
  };
  for (Move m : {Move{25, 1, true, 0.3f}, Move{15, 2, true, 0.6f}, Move{5, 3, true, 1.0f}, Move{15, 2, true, 0.6f},
                 Move{25, 1, true, 0.3f}, Move{40, 0, false, 0.0f}}) {
    SCOPED_TRACE(m.d);
    at("A", m.d);
    EXPECT_EQ(level(), m.level);
    EXPECT_EQ(sound().isPlaying(), m.playing);
    EXPECT_FLOAT_EQ(sound().volume(), m.volume);
  }
}

TEST_F(Proximity, CountsZonesNotMonsters) {
  // Two monsters in the outer zone: the first one out stops the sound.
  at("A", 25);
  at("B", 25);
  EXPECT_EQ(level(), 1);
  at("B", 40);
  EXPECT_EQ(level(), 0);
  EXPECT_FALSE(sound().isPlaying());

  // A, still in the outer zone but no longer counted, walks into the middle one: nothing.
  at("A", 15);
  EXPECT_EQ(level(), 0);
  EXPECT_FALSE(sound().isPlaying());
  at("A", 40);
  EXPECT_EQ(level(), 0);

  // Leaving the outer zone at level 2 changes nothing; only back at 1 does it stop.
  at("A", 25);
  at("A", 15);
  at("B", 25);
  ASSERT_EQ(level(), 2);
  at("B", 40);
  EXPECT_EQ(level(), 2);
  EXPECT_TRUE(sound().isPlaying());
  at("A", 25);
  EXPECT_EQ(level(), 1);
  at("A", 40);
  EXPECT_EQ(level(), 0);
  EXPECT_FALSE(sound().isPlaying());
}

// No exit event comes for a collider that is removed or switched off inside a zone: the zones
// drop it themselves, and a zone left with no monster lowers the level as a leave would.
TEST_F(Proximity, AMonsterGoneInsideAZoneNoLongerCounts) {
  struct Case {
    const char* how;
    std::function<void(World&, GameObject&)> remove;
  };
  const Case cases[] = {
      {"destroyed", [](World& w, GameObject& o) { w.destroy(&o); }},
      {"deactivated", [](World&, GameObject& o) { o.setActive(false); }},
      {"collider disabled", [](World&, GameObject& o) { o.getComponent<SphereCollider>()->setEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SetUp();
    at("A", 5);
    ASSERT_EQ(level(), 3);
    c.remove(*world, *world->findPath("/A"));
    steps(*world, 4);  // one zone a frame, inner first
    EXPECT_EQ(level(), 0);
    EXPECT_FALSE(sound().isPlaying());
  }
}

TEST_F(Proximity, AMonsterGoneLeavesTheSoundToTheOnesStillThere) {
  at("A", 15);
  at("B", 25);
  ASSERT_EQ(level(), 2);
  world->findPath("/A")->setActive(false);
  steps(*world, 3);
  // B is still in the outer zone: the level falls to it, and the sound goes on.
  EXPECT_EQ(level(), 1);
  EXPECT_TRUE(sound().isPlaying());
  EXPECT_FLOAT_EQ(sound().volume(), 0.3f);
  at("B", 40);
  EXPECT_EQ(level(), 0);
  EXPECT_FALSE(sound().isPlaying());
}

}  // namespace
}  // namespace outpost::test
