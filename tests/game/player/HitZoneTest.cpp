// Weapon rays into hit bones, and the monster's health: a bone in front of a fixed muzzle.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "engine/present/RenderComponents.h"
#include "engine/scene/SceneLoader.h"
#include "game/monsters/Monster.h"
#include "game/player/HeathController.h"
#include "game/player/ShotAim.h"
#include "game/player/UIControl.h"
#include "game/player/Weapon.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

constexpr float kDt = 1.0f / 60;

// A muzzle at the origin looking along +z (pitched to cancel the shot's rise) and a monster
// whose bone, a wide wall 10 m out, takes every shot of the spread.
const char* kScene = R"({
  "format": 1, "name": "range",
  "templates": {
    "Fx": {"name": "Fx"},
    "Box": {"name": "Box"}
  },
  "objects": [
    {"name": "UI", "components": [{"type": "UIControl"}]},
    {"name": "Gun", "components": [
      {"type": "Weapon", "damage": 30, "fireRate": 0.1, "fireTimer": 0.1, "shootPoint": "./Muzzle",
       "hitParticles": "$Fx", "bulletImpact": "$Fx", "muzzleFlash": "./Muzzle"}],
     "children": [{"name": "Muzzle", "rotation": [5.71, 0, 0], "components": [{"type": "ParticleSystem"}]}]},
    {"name": "Beast", "position": [0, 0, 10], "components": [
      {"type": "NavMeshAgent", "enabled": false}, {"type": "Monster", "enabled": false, "MonsterM": "./Model"},
      {"type": "HeathController", "health": 100000, "MonsterModel": "./Model", "AmmoBox": "$Box", "Heliecopter": "/Heli"}],
     "children": [
      {"name": "Model", "components": [{"type": "Animator"}]},
      {"name": "Bone.001", "components": [{"type": "BoxCollider", "size": [20, 20, 0.5]}, {"type": "ShotAim", "Monster": ".."}]}]},
    {"name": "Heli", "components": [{"type": "Animation"}]}
  ]
})";

class HitZones : public ::testing::Test {
 protected:
  void SetUp() override {
    w = test::makeWorld(test::sourcePath("content"), 3);
    auto r = w->require<SceneLoader>().loadFromString(kScene, "range.json");
    ASSERT_TRUE(r.ok) << r.error;
    w->step(kDt);
    gun = w->findPath("/Gun")->getComponent<Weapon>();
    hp = w->findPath("/Beast")->getComponent<HeathController>();
    hub = w->findPath("/UI")->getComponent<UIControl>();
    bone = w->findPath("/Beast/Bone.001");
  }
  // Damage of one shot (the gun made ready first).
  float shot(int fight = 0) {
    gun->fireTimer = gun->fireRate;
    const float before = hp->health;
    gun->Fire(fight);
    return before - hp->health;
  }
  std::unique_ptr<World> w;
  Weapon* gun = nullptr;
  HeathController* hp = nullptr;
  UIControl* hub = nullptr;
  GameObject* bone = nullptr;
};

TEST_F(HitZones, BodyHitsSpanDamageMinusTwentyToDamage) {
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 400; ++i) {
    gun->currentBullets = 30;
    float d = shot();
    lo = std::min(lo, d), hi = std::max(hi, d);
  }
  EXPECT_GE(lo, 10.0f);
  EXPECT_LE(hi, 30.0f);
  EXPECT_LT(lo, 11.0f);  // both ends are reached over many draws
  EXPECT_GT(hi, 29.0f);
}

TEST_F(HitZones, HeadAndCloseCombatHits) {
  auto* brain = w->findPath("/Beast")->getComponent<Monster>();
  struct Case {
    const char* bone;
    int fight;
    float damage;
    bool stunned;
  };
  for (Case c : {Case{"Head_main_end", 0, 45, true}, Case{"Bone.063_end", 0, 45, true},
                 Case{"Head_main_end", 1, 75 + 45, true}}) {
    bone->setName(c.bone);
    brain->Shot = false;
    EXPECT_FLOAT_EQ(shot(c.fight), c.damage) << c.bone << " fight " << c.fight;
    EXPECT_EQ(brain->Shot, c.stunned) << c.bone;
  }
  // Close combat at a body bone: a stunning damage + 45 and a random body hit.
  bone->setName("Pozvonok");
  brain->Shot = false;
  const float d = shot(1);
  EXPECT_GE(d, 75 + 10.0f);
  EXPECT_LE(d, 75 + 30.0f);
  EXPECT_TRUE(brain->Shot);
}

TEST_F(HitZones, RateGateMissAndWithoutZone) {
  auto* flash = w->findPath("/Gun/Muzzle")->getComponent<ParticleSystem>();
  gun->fireTimer = 0.05f;
  gun->Fire(0);
  EXPECT_EQ(flash->playCount(), 0);
  EXPECT_EQ(gun->currentBullets, 30);
  // A miss still flashes and spends a round.
  bone->setActive(false);
  EXPECT_EQ(shot(), 0);
  EXPECT_EQ(flash->playCount(), 1);
  EXPECT_EQ(gun->currentBullets, 29);
  // A head bone without a hit zone only logs.
  bone->setActive(true);
  bone->setName("Head_main_end");
  bone->removeComponent(bone->getComponent<ShotAim>());
  w->step(kDt);
  EXPECT_FALSE(w->log().contains(" NOT SCRIPT AIM!"));
  EXPECT_EQ(shot(), 0);
  EXPECT_TRUE(w->log().contains(" NOT SCRIPT AIM!"));
}

TEST_F(HitZones, DeathIsHandledOnceAtZero) {
  struct Case {
    bool firts, boss;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    SetUp();
    hp->health = 40;
    hp->firts = c.firts;
    hp->boss = c.boss;
    hp->ApplyDamage(40);  // exactly 0 kills
    ASSERT_TRUE(hp->DIE);
    hp->ApplyDamage(40);
    EXPECT_EQ(hub->CountKill, 1);
    EXPECT_EQ(hub->CountMonsters, c.firts ? 0 : -1);
    EXPECT_EQ(hub->CountMonsters_2, c.firts ? -1 : 0);
    EXPECT_EQ(w->prefs().getInt("Kill"), 1);
    EXPECT_EQ(w->findPath("/Beast/Model")->getComponent<Animator>()->state(), "Die");
    EXPECT_EQ(w->findPath("/Heli")->getComponent<Animation>()->played().size(), c.boss ? 1u : 0u);
    int boxes = 0;
    for (GameObject* o : w->allObjects())
      if (o->name().rfind("Ammo_", 0) == 0 && o->name().size() > 5) {
        ++boxes;
        EXPECT_EQ(o->transform().position().z, 10);
      }
    EXPECT_EQ(boxes, 1);
    w->step(kDt);
    auto* beast = w->findPath("/Beast");
    EXPECT_NE(beast->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(beast->getComponent<Monster>(), nullptr);
    test::steps(*w, 60 * 15, kDt);
    EXPECT_EQ(w->findPath("/Beast"), nullptr);
  }
}

}  // namespace
}  // namespace outpost
