// Weapon rays into hit bones, and the monster's health: a bone in front of a fixed muzzle.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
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
#include "game/player/WeaponSway.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

// Loads a small scene from text for each test, fires its gun at one wall-sized bone and reads the
// result from the health lost, the rounds spent and the counters on the UI object. The bone's name
// decides which zone a hit counts as, so the tests rename one bone instead of building several.
// Reload, pickup and sway tests drive their component directly. The fixture's raw pointers lead
// into the world it owns, so they hold only while that world and the object concerned exist.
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
    {"name": "Heli", "components": [{"type": "Animation"}]},
    {"name": "SwayModel", "position": [1, 2, 3],
     "components": [{"type": "WeaponSway", "amount": 0.02, "maxAmount": 0.06, "smootAmount": 6}]}
  ]
})";

class HitZones : public ::testing::Test {
 protected:
  void SetUp() override {
    w = test::makeWorld(test::sourcePath("content"), 3);
    auto r = w->require<SceneLoader>().loadFromString(kScene, "range.json");
    ASSERT_TRUE(r.ok) << r.error;
    // One frame runs before any test reads a component; the sway test relies on initialPosition
    // being filled by then.
    w->step(kDt);
    gun = w->findPath("/Gun")->getComponent<Weapon>();
    hp = w->findPath("/Beast")->getComponent<HeathController>();
    hub = w->findPath("/UI")->getComponent<UIControl>();
    bone = w->findPath("/Beast/Bone.001");
  }
  // Damage of one shot (the gun made ready first).
  float shot(int fight = 0) {
    // Fire does nothing while fireTimer is below fireRate, so filling the timer lets calls follow
    // each other without stepping the world.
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
    // Refilled before each shot, since 400 shots would empty the magazine. The health of 100000
    // outlasts them too: at 30 each they take at most 12000.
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
  // With a weapon damage of 30, a head hit takes 45. In close combat the blow adds its own 30 + 45
  // = 75 first, so the same bone loses 75 + 45 = 120.
  for (Case c : {Case{"Head_main_end", 0, 45, true}, Case{"Bone.063_end", 0, 45, true},
                 Case{"Head_main_end", 1, 75 + 45, true}}) {
    bone->setName(c.bone);
    // Cleared for each case, or the stun left by the previous shot would satisfy the check.
    brain->Shot = false;
    EXPECT_FLOAT_EQ(shot(c.fight), c.damage) << c.bone << " fight " << c.fight;
    EXPECT_EQ(brain->Shot, c.stunned) << c.bone;
  }
  // Close combat at a body bone: a stunning damage + 45 and a random body hit.
  bone->setName("Pozvonok");
  brain->Shot = false;
  const float d = shot(1);
  // The body part of the hit spans 10 to 30, as in the test above, so the total lies between 85
  // and 105.
  EXPECT_GE(d, 75 + 10.0f);
  EXPECT_LE(d, 75 + 30.0f);
  EXPECT_TRUE(brain->Shot);
}

TEST_F(HitZones, RateGateMissAndWithoutZone) {
  auto* flash = w->findPath("/Gun/Muzzle")->getComponent<ParticleSystem>();
  // Half of the 0.1 fireRate: the gate must refuse before the flash plays or a round is spent.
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
  // Checked before firing, so that the message found afterwards can only come from the shot and
  // not from removing the component.
  EXPECT_FALSE(w->log().contains(" NOT SCRIPT AIM!"));
  EXPECT_EQ(shot(), 0);
  EXPECT_TRUE(w->log().contains(" NOT SCRIPT AIM!"));
}

TEST_F(HitZones, ReloadMovesWhatTheMagazineLacksAndPickupsFillTheReserve) {
  struct Reload {
    int mag, reserve, expectMag, expectReserve;
  };
  // The magazine holds 30. At 18 it lacks 12 but the reserve has 5, giving 23 and 0; at 35 it
  // lacks -5, so five rounds go back and the reserve becomes 15. An empty or negative reserve
  // moves nothing.
  for (Reload c : {Reload{18, 5, 23, 0}, Reload{30, 75, 30, 75}, Reload{0, 0, 0, 0}, Reload{4, -3, 4, -3},
                   Reload{35, 10, 30, 15}}) {
    gun->currentBullets = c.mag;
    gun->bulletsLeft = c.reserve;
    gun->Reload();
    EXPECT_EQ(gun->currentBullets, c.expectMag) << c.mag << "/" << c.reserve;
    EXPECT_EQ(gun->bulletsLeft, c.expectReserve) << c.mag << "/" << c.reserve;
  }
  struct Pickup {
    bool pistolet;
    int lo, hi;
  };
  for (Pickup c : {Pickup{true, 5, 14}, Pickup{false, 15, 39}}) {
    gun->pistolet = c.pistolet;
    int lo = 1 << 30, hi = -1;
    for (int i = 0; i < 500; ++i) {
      // Emptied before each pickup so that the reserve afterwards is the amount of that single
      // draw. The exact checks below need both ends of the range to turn up within the 500 draws.
      gun->bulletsLeft = 0;
      gun->AddAmmo(1);
      lo = std::min(lo, gun->bulletsLeft), hi = std::max(hi, gun->bulletsLeft);
    }
    EXPECT_EQ(lo, c.lo) << "pistolet " << c.pistolet;
    EXPECT_EQ(hi, c.hi) << "pistolet " << c.pistolet;
  }
}

TEST_F(HitZones, SwayFollowsThePointerWithinItsLimit) {
  GameObject* model = w->findPath("/SwayModel");
  auto* sway = model->getComponent<WeaponSway>();
  auto& input = w->require<InputSystem>();
  ASSERT_EQ(sway->initialPosition, (Vec3{1, 2, 3}));
  struct Case {
    float maxAmount, x, y, dt;
    Vec3 expect;
  };
  // The offset runs against the pointer: axis times amount 0.02, limited to maxAmount. For y = -1
  // that is +0.02, hence 2.02; for x = 10 it is -0.2, cut to -0.06, hence 0.94. The step then
  // covers dt times 6 of the way, so 1/60 s moves x by 0.1 * -0.02 to 0.998.
  for (Case c : {Case{0, 10, -10, 0.2f, {1, 2, 3}},                // no room to move
                 Case{0.06f, 10, -1, 0.2f, {0.94f, 2.02f, 3}},     // x limited; factor 1.2 capped at 1
                 Case{0.06f, 1, 0, 1.0f / 60, {0.998f, 2, 3}}}) {  // a tenth of the way to 0.98
    sway->maxAmount = c.maxAmount;
    // Each step moves on from the current position, so without this reset the last case would
    // start at 0.94 and not at 1.
    model->transform().setLocalPosition({1, 2, 3});
    input.setAxis("Mouse X", c.x);
    input.setAxis("Mouse Y", c.y);
    w->step(c.dt);
    const Vec3 p = model->transform().localPosition();
    EXPECT_NEAR(p.x, c.expect.x, 1e-5f) << c.maxAmount << " " << c.x;
    EXPECT_NEAR(p.y, c.expect.y, 1e-5f) << c.maxAmount << " " << c.y;
    EXPECT_NEAR(p.z, c.expect.z, 1e-5f);
  }
}

TEST_F(HitZones, DeathIsHandledOnceAtZero) {
  struct Case {
    bool firts, boss;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    // Builds a fresh world per case, because death changes the counters, the prefs and the monster
    // for good. It also renews the fixture's pointers, which the replaced world leaves dangling.
    SetUp();
    hp->health = 40;
    hp->firts = c.firts;
    hp->boss = c.boss;
    hp->ApplyDamage(40);  // exactly 0 kills
    ASSERT_TRUE(hp->DIE);
    // A second lethal hit on the body; the counts of one kill and one box below show that it is
    // not handled as another death.
    hp->ApplyDamage(40);
    EXPECT_EQ(hub->CountKill, 1);
    // The counters start at 0 and death takes one from just one of them: firts picks
    // CountMonsters_2, otherwise CountMonsters.
    EXPECT_EQ(hub->CountMonsters, c.firts ? 0 : -1);
    EXPECT_EQ(hub->CountMonsters_2, c.firts ? -1 : 0);
    EXPECT_EQ(w->prefs().getInt("Kill"), 1);
    EXPECT_EQ(w->findPath("/Beast/Model")->getComponent<Animator>()->state(), "Die");
    EXPECT_EQ(w->findPath("/Heli")->getComponent<Animation>()->played().size(), c.boss ? 1u : 0u);
    int boxes = 0;
    for (GameObject* o : w->allObjects())
      if (o->name().rfind("Ammo_", 0) == 0 && o->name().size() > 5) {
        ++boxes;
        // The box must lie at the monster's own z of 10.
        EXPECT_EQ(o->transform().position().z, 10);
      }
    EXPECT_EQ(boxes, 1);
    w->step(kDt);
    auto* beast = w->findPath("/Beast");
    EXPECT_NE(beast->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(beast->getComponent<Monster>(), nullptr);
    // A head shot at the body: no brain is left to stun, so the hit only lowers the health,
    // and the shot is spent as any other.
    bone->setName("Head_main_end");
    const int rounds = gun->currentBullets;
    EXPECT_FLOAT_EQ(shot(), 45);
    EXPECT_EQ(gun->currentBullets, rounds - 1);
    EXPECT_EQ(hub->CountKill, 1);
    // 900 frames make 15 s, after which the body is gone. From here hp and bone point at destroyed
    // objects until SetUp runs again.
    test::steps(*w, 60 * 15, kDt);
    EXPECT_EQ(w->findPath("/Beast"), nullptr);
  }
}

}  // namespace
}  // namespace outpost
