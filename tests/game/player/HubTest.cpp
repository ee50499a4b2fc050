// The hub on the arena's player and UI, with one monster standing still in the line of fire.
#include <gtest/gtest.h>

#include <set>

#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Graphic.h"
#include "game/movement/MoveController.h"
#include "game/movement/PlayerCameraController.h"
#include "game/movement/ViewController.h"
#include "game/player/HeathController.h"
#include "game/player/UIControl.h"
#include "game/player/Weapon.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

constexpr float kDt = 1.0f / 60;

class Hub : public ::testing::Test {
 protected:
  void SetUp() override {
    w = test::makeWorld(test::sourcePath("content"), 7);
    auto r = w->require<SceneLoader>().load(test::sourcePath("tests/e2e/fixtures/arena_duel.json"));
    ASSERT_TRUE(r.ok) << r.error;
    hub = w->findPath("/UI")->getComponent<UIControl>();
    pistol = w->findPath("/Player/Camera/Main Camera/Pistol_1")->getComponent<Weapon>();
    rifle = w->findPath("/Player/Camera/Main Camera/Avtomat_1")->getComponent<Weapon>();
    // The monster stands: its brain would walk it up and strike.
    w->findPath("/Monster_1")->getComponent("Monster")->setEnabled(false);
    w->step(kDt);
  }
  bool active(const char* path) { return w->findPath(path)->activeSelf(); }
  std::vector<std::string> slide() {
    auto* a = w->findPath("/Player/Camera/Main Camera/Pistol_1/Top")->getComponent<Animation>();
    return a->history().takeUnread();
  }
  // Frames until the pistol's magazine changes, up to `limit`.
  int framesUntilShot(int limit) {
    const int before = pistol->currentBullets;
    for (int i = 1; i <= limit; ++i) {
      w->step(kDt);
      if (pistol->currentBullets != before) return i;
    }
    return -1;
  }
  std::unique_ptr<World> w;
  UIControl* hub = nullptr;
  Weapon* pistol = nullptr;
  Weapon* rifle = nullptr;
};

// What each stance shows and what it sets on the walking, look and orbit-camera behaviours.
TEST_F(Hub, StancesSetButtonsAndPartners) {
  auto* move = w->findPath("/Player")->getComponent<MoveController>();
  auto* view = w->findPath("/Player")->getComponent<ViewController>();
  auto* orbit = w->findPath("/Player/Camera/Main Camera")->getComponent<PlayerCameraController>();
  auto* anim = w->findPath("/Player")->getComponent<Animator>();
  auto* sfx = w->findPath("/UI")->getComponent<AudioSource>();
  auto* pulse = w->findPath("/UI/Pulse")->getComponent<Image>();
  auto* ammo = w->findPath("/UI/Ammo")->getComponent<Text>();
  struct Step {
    bool rifleChosen, aimed, switchShown;
  };
  w->findPath("/UI/Take")->setActive(true);
  // READY toggles: aim, lower, aim and lower again without a rifle (no switch button then).
  for (Step s :
       {Step{true, true, false}, Step{true, false, true}, Step{false, true, false}, Step{false, false, false}}) {
    const std::string name = std::string(s.aimed ? "aim" : "lower") + (s.rifleChosen ? "" : ", no rifle");
    if (!s.rifleChosen) hub->avtomat = Ref<GameObject>();
    anim->history().takeUnread();
    sfx->oneShotHistory().takeUnread();
    hub->READY("");
    EXPECT_EQ(hub->ready_ok, s.aimed) << name;
    EXPECT_TRUE(active("/UI/Ready")) << name;
    EXPECT_EQ(active("/UI/Fire") && active("/UI/Reload") && active("/UI/Aim"), s.aimed) << name;
    EXPECT_EQ(active("/UI/Fire") || active("/UI/Reload") || active("/UI/Aim"), s.aimed) << name;
    EXPECT_EQ(active("/UI/Switch"), s.switchShown) << name;
    EXPECT_EQ(ammo->enabled(), s.aimed) << name;
    EXPECT_EQ(pulse->enabled(), s.aimed) << name;
    EXPECT_EQ(view->ready_num, s.aimed) << name;
    EXPECT_EQ(view->mouser_Y, s.aimed) << name;
    EXPECT_EQ(orbit->enabled(), !s.aimed) << name;
    EXPECT_EQ(move->moveSpeed, s.aimed ? 2 : 5) << name;
    EXPECT_EQ(anim->history().takeUnread(), std::vector<std::string>{s.aimed ? "Pistol_ready_on" : "Pistol_ready_off"})
        << name;
    const auto sounds = sfx->oneShotHistory().takeUnread();
    if (s.aimed) {
      EXPECT_FALSE(active("/UI/Take")) << name;
      ASSERT_EQ(sounds.size(), 1u) << name;
      EXPECT_EQ(sounds[0].clip, "aim") << name;
      EXPECT_EQ(ammo->text, "12 / 75") << name;
    } else {
      EXPECT_TRUE(sounds.empty()) << name;
      EXPECT_TRUE(hub->play_animation) << name;  // lowering runs the fire cooldown
    }
  }
  // Running, from the lowered weapon, hides the run, aim and reload buttons.
  w->findPath("/UI/Run")->setActive(true);
  w->findPath("/UI/Reload")->setActive(true);
  hub->RUN();
  EXPECT_TRUE(hub->ready_ok && move->begin_now);
  EXPECT_EQ(move->moveSpeed, 10);
  EXPECT_FALSE(active("/UI/Run") || active("/UI/Ready") || active("/UI/Reload"));
  EXPECT_EQ(anim->history().takeUnread(), std::vector<std::string>{"Walking_run"});
}

TEST_F(Hub, FireHeldShootsAtOnceThenEveryCooldown) {
  hub->READY("");
  hub->fire_nows();
  EXPECT_EQ(framesUntilShot(1), 1);
  // 0.45 s is 27 frames; the cooldown ends on a frame boundary and the next frame shoots.
  for (int k = 0; k < 3; ++k) {
    int n = framesUntilShot(40);
    EXPECT_GE(n, 27);
    EXPECT_LE(n, 29);
  }
  EXPECT_EQ(w->findPath("/UI/Ammo")->getComponent<Text>()->text, std::to_string(pistol->currentBullets) + " / 75");
}

TEST_F(Hub, LoweringStartsTheCooldown) {
  hub->READY("");
  hub->READY("");  // lowered: play_animation runs
  EXPECT_TRUE(hub->play_animation);
  hub->READY("");
  hub->fire_nows();
  int n = framesUntilShot(40);
  EXPECT_GE(n, 27);
  EXPECT_LE(n, 29);
}

TEST_F(Hub, EmptyMagazine) {
  hub->READY("");
  pistol->currentBullets = 0;
  slide();
  hub->FIRE();
  EXPECT_EQ(slide(), std::vector<std::string>{"NoAmmo"});
  EXPECT_FALSE(hub->play_animation);

  // The rifle's empty magazine does nothing at all.
  hub->pistolet = false;
  hub->weapon_berreta = &rifle->gameObject();
  rifle->currentBullets = 0;
  auto* anim = w->findPath("/Player")->getComponent<Animator>();
  anim->history().takeUnread();
  hub->FIRE();
  EXPECT_TRUE(slide().empty());
  EXPECT_TRUE(anim->history().takeUnread().empty());
  EXPECT_FALSE(hub->play_animation);
}

// The counter shows an empty magazine in its warning colour, and its own colour again once
// rounds are back in.
TEST_F(Hub, AnEmptyMagazineShowsInTheCounter) {
  auto* text = w->findPath("/UI/Ammo")->getComponent<Text>();
  const Color own = text->color;
  hub->READY("");
  pistol->currentBullets = 1;
  hub->FIRE();
  ASSERT_EQ(pistol->currentBullets, 0);
  EXPECT_EQ(text->text, "0 / 75");
  EXPECT_EQ(text->color, UIControl::kEmptyMagazineColour);
  ASSERT_NE(own, UIControl::kEmptyMagazineColour);
  for (int i = 0; i < 120; ++i) w->step(kDt);
  hub->RELOAD();
  EXPECT_EQ(text->color, own);
}

TEST_F(Hub, ReloadMovesTheMissingRoundsAndHidesButtonsForTheWait) {
  struct Case {
    int mag, reserve, expectMag, expectReserve;
    bool starts;
  };
  for (Case c :
       {Case{0, 75, 12, 63, true}, Case{7, 3, 10, 0, true}, Case{12, 75, 12, 75, true}, Case{5, 0, 5, 0, false},
        // A magazine set past its size is trimmed to it; the surplus goes back to the reserve.
        Case{15, 5, 12, 8, true}}) {
    SetUp();
    hub->READY("");
    pistol->currentBullets = c.mag;
    pistol->bulletsLeft = c.reserve;
    auto* sfx = w->findPath("/UI")->getComponent<AudioSource>();
    sfx->oneShotHistory().takeUnread();
    hub->RELOAD();
    EXPECT_EQ(pistol->currentBullets, c.expectMag) << c.mag << "/" << c.reserve;
    EXPECT_EQ(pistol->bulletsLeft, c.expectReserve);
    EXPECT_EQ(hub->play_animation_reload, c.starts);
    EXPECT_EQ(sfx->oneShotHistory().takeUnread().size(), c.starts ? 1u : 0u);
    if (!c.starts) continue;
    EXPECT_FALSE(active("/UI/Ready") || active("/UI/Fire") || active("/UI/Reload"));
    test::steps(*w, 71, kDt);
    EXPECT_FALSE(active("/UI/Ready"));
    test::steps(*w, 2, kDt);
    EXPECT_TRUE(active("/UI/Ready") && active("/UI/Fire") && active("/UI/Reload"));
  }
  // Lowered, the gate refuses before the gun is looked at, so no gun in hand is no fault.
  SetUp();
  hub->weapon_berreta = Ref<GameObject>();
  EXPECT_NO_THROW(hub->RELOAD());
}

TEST_F(Hub, FiringAndReloadingShareTheTimer) {
  hub->READY("");
  hub->FIRE();    // cooldown 0.45 s
  hub->RELOAD();  // reload 1.2 s, on the same timer
  // Both add frame time: the cooldown ends after about half its length...
  int frames = 0;
  while (hub->play_animation && frames < 60) {
    w->step(kDt);
    ++frames;
  }
  EXPECT_GE(frames, 13);
  EXPECT_LE(frames, 15);
  // ...and reset the timer, so the reload wait ends 1.2 s after that.
  frames = 0;
  while (hub->play_animation_reload && frames < 200) {
    w->step(kDt);
    ++frames;
  }
  EXPECT_GE(frames, 71);
  EXPECT_LE(frames, 73);
}

TEST_F(Hub, SwitchWaitsHideTheButtons) {
  // Rifle comes after 1.2 s, the pistol after 0.8 s.
  struct Leg {
    const char* inHand;
    int frames;
    bool rifle;
  };
  for (Leg leg : {Leg{"Avtomat_1", 72, true}, Leg{"Pistol_1", 48, false}}) {
    hub->switchweapon();
    for (const char* b : {"/UI/Switch", "/UI/Ready", "/UI/Fire", "/UI/Reload"}) EXPECT_FALSE(active(b)) << b;
    test::steps(*w, leg.frames - 2, kDt);
    EXPECT_TRUE(hub->play_animation_switch) << leg.inHand;
    test::steps(*w, 3, kDt);
    EXPECT_FALSE(hub->play_animation_switch) << leg.inHand;
    EXPECT_EQ(hub->weapon_berreta.get()->name(), leg.inHand);
    EXPECT_EQ(hub->pistolet, !leg.rifle);
    EXPECT_EQ(hub->speed_fire, leg.rifle ? 0.12f : 0.45f);
    EXPECT_TRUE(active("/UI/Switch") && active("/UI/Ready"));
    EXPECT_EQ(active("/Player/Camera/Main Camera/Avtomat_1"), leg.rifle);
    EXPECT_EQ(active("/Player/Camera/Main Camera/Pistol_1"), !leg.rifle);
  }
}

// A dead player's waits end without bringing any control back on the death screen.
TEST_F(Hub, DeathDuringAWaitShowsNoControlWhenItEnds) {
  const char* controls[] = {"/UI/Switch", "/UI/Ready", "/UI/Fire", "/UI/Reload"};
  for (const char* wait : {"reload", "switch"}) {
    SCOPED_TRACE(wait);
    SetUp();
    hub->READY("");
    test::steps(*w, 90, kDt);  // past the cooldown of an earlier lowering
    if (std::string(wait) == "reload") {
      pistol->currentBullets = 3;
      hub->RELOAD();
      ASSERT_TRUE(hub->play_animation_reload);
    } else {
      hub->READY("");  // the switch is offered with the weapon lowered
      hub->switchweapon();
      ASSERT_TRUE(hub->play_animation_switch);
    }
    test::steps(*w, 10, kDt);
    hub->DeathState();
    test::steps(*w, 90, kDt);
    EXPECT_FALSE(hub->play_animation_reload || hub->play_animation_switch);
    for (const char* c : controls) EXPECT_FALSE(active(c)) << c;
    EXPECT_TRUE(active("/UI/Dead"));
  }
}

// The scene offers the switch but no rifle was chosen: when the rifle would arrive the switch
// ends with the pistol in hand, its settings back and the buttons shown, and the hub goes on.
TEST_F(Hub, ASwitchWithoutARifleEndsWithThePistol) {
  hub->avtomat = Ref<GameObject>();
  hub->Switch_weapon = true;
  hub->switchweapon();
  test::steps(*w, 73, kDt);
  EXPECT_FALSE(hub->play_animation_switch);
  EXPECT_EQ(hub->weapon_berreta.get()->name(), "Pistol_1");
  EXPECT_TRUE(hub->pistolet);
  EXPECT_FLOAT_EQ(hub->speed_fire, hub->speed_fire_pistol);
  EXPECT_EQ(hub->use_sound_fire, hub->sound_pistol);
  EXPECT_TRUE(active("/UI/Switch") && active("/UI/Ready"));
  EXPECT_TRUE(active("/Player/Camera/Main Camera/Pistol_1"));
  // The per-frame update still runs: play time counts, the aim still works.
  hub->start_game_now = true;
  test::steps(*w, 30, kDt);
  EXPECT_NEAR(hub->time_game, 0.5f, 1e-4);
  hub->READY("");
  EXPECT_TRUE(hub->ready_ok && active("/UI/Fire"));
  for (const auto& e : w->log().entries()) EXPECT_EQ(e.text.find(" failed: "), std::string::npos) << e.text;
}

TEST_F(Hub, RunOnlyFromTheLoweredWeaponAndPlayTimeOnlyWhenCounted) {
  hub->READY("");
  hub->RUN();
  EXPECT_TRUE(active("/UI/Ready"));  // running would hide it
  test::steps(*w, 30, kDt);
  EXPECT_EQ(hub->time_game, 0);
  hub->start_game_now = true;
  test::steps(*w, 30, kDt);
  EXPECT_NEAR(hub->time_game, 0.5f, 1e-4);
}

TEST_F(Hub, CameraLerpIsCappedAtOne) {
  auto& cam = *hub->Player_Camera;
  const Vec3 target = hub->Target->position();
  hub->READY("");
  w->step(0.1f);  // factor 0.5: half way
  EXPECT_GT(Vec3::distance(cam.position(), target), 0.1f);
  w->step(0.25f);  // factor 1.25 -> 1: there
  EXPECT_LT(Vec3::distance(cam.position(), hub->Target->position()), 1e-4f);
}

// Seeded shots at the standing monster: the spread stays in its cone, body damage in range.
TEST_F(Hub, ShotsKillTheMonsterOnceAndDropOneBox) {
  GameObject* monster = w->findPath("/Monster_1");
  auto* hp = monster->getComponent<HeathController>();
  hub->READY("");
  hub->fire_nows();
  for (int i = 0; i < 1200 && !hp->DIE; ++i) {
    if (pistol->currentBullets == 0 && !hub->play_animation_reload) hub->RELOAD(), hub->fire_nows();
    w->step(kDt);
  }
  ASSERT_TRUE(hp->DIE) << hp->health << " " << pistol->bulletsLeft;
  EXPECT_EQ(hub->CountKill, 1);
  EXPECT_EQ(hub->CountMonsters, -1);
  EXPECT_EQ(w->prefs().getInt("Kill"), 1);
  std::vector<GameObject*> boxes;
  for (GameObject* o : w->allObjects())
    if (o->name().rfind("Ammo_", 0) == 0) boxes.push_back(o);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(monster->getComponent("Monster"), nullptr);
  // Shooting the body during its 15 s counts nothing more.
  hp->ApplyDamage(50);
  EXPECT_EQ(hub->CountKill, 1);
  EXPECT_EQ(w->prefs().getInt("Kill"), 1);
  test::steps(*w, 15 * 60 + 5, kDt);
  EXPECT_EQ(w->findPath("/Monster_1"), nullptr);
}

}  // namespace
}  // namespace outpost
