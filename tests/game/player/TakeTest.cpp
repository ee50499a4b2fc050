// The take button for every take code, the ammunition box, the cancel and squad-order buttons
// and the revive's wake-up wait, on the arena's player and hub with the squad's own brains.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "engine/ui/Graphic.h"
#include "game/player/Weapon.h"
#include "game/squad/AIMain.h"
#include "game/squad/AIPos.h"
#include "tests/game/mission/StationFixture.h"

namespace outpost {
namespace test {
namespace {

// Fallen squad mates far from the player (their markers offer nothing until he comes), their
// pulse indicators, the follower "AIP" with its formation points, the squad-order button and
// one ammunition box.
std::string squadObjects() {
  std::string out;
  const char* mates[][3] = {{"Doni", "97", "20"}, {"Mike", "98", "35"}, {"John", "99", "50"}};
  for (auto& m : mates) {
    out += std::string(R"({"template": "SquadMate", "name": ")") + m[0] + R"(", "position": [)" + m[2] +
           R"(, 0, 30], "components": [{"type": "AIMain", "enabled": false, "My_HP": 0}], "children": [)"
           R"({"name": "DIE", "active": true, "components": [{"type": "AddAmmo", "type_ammo": )" + m[1] + "}]}]}, " +
           R"({"name": "Pulse_)" + m[0] + R"(", "components": [{"type": "Animator"}]}, )";
  }
  out += R"({"name": "AIP", "components": [{"type": "NavMeshAgent", "speed": 0}, {"type": "AIPos", "agent": ".",)"
         R"( "player": "/Player"}], "children": [{"name": "Pos_0"}, {"name": "Pos_1"}, {"name": "Pos_2"},)"
         R"( {"name": "Pos_3"}, {"name": "Pos_4"}, {"name": "Pos_5"}]}, )";
  out += R"({"name": "SquadButton", "components": [{"type": "Image"}]}, )";
  out += R"({"template": "Ammo", "name": "Ammo_77", "position": [30, 0.92, -40]})";
  return out;
}

class Take : public StationLevel {
 protected:
  void SetUp() override {
    load(squadObjects(), 7, {"templates/squad.json"});
    setHub("D_pulse", "/Pulse_Doni");
    setHub("M_pulse", "/Pulse_Mike");
    setHub("J_pulse", "/Pulse_John");
    setHub("Button_AIComand", "/SquadButton");
    setHub("AI_01", "squad_follow");
    setHub("AI_02", "squad_hold");
    pistol = obj("/Player/Camera/Main Camera/Pistol_1").getComponent<Weapon>();
    rifle = obj("/Player/Camera/Main Camera/Avtomat_1").getComponent<Weapon>();
  }
  void setHub(const std::string& field, const std::string& value) {
    hub().typeInfo().findField(field)->set(hub(), Json(value), LoadContext(*world, &obj("/UI")));
  }
  std::vector<std::string> statesOf(const std::string& path) {
    return obj(path).getComponent<Animator>()->history().takeUnread();
  }
  AIMain& brain(const std::string& mate) { return *obj("/" + mate).getComponent<AIMain>(); }
  // A fallen mate lies at 0 health; the wake-up stands him up with 80.
  bool woken(const std::string& mate) { return brain(mate).My_HP == AIMain::kWakeHp; }
  // Places the player `d` units from `path` along x, the walk off so that nothing moves him.
  void playerAt(const std::string& path, float d) {
    walk().setEnabled(false);
    obj("/Player").transform().setPosition(obj(path).transform().position() + Vec3{d, 0, 0});
  }
  Weapon* pistol = nullptr;
  Weapon* rifle = nullptr;
};

TEST_F(Take, StartAndLeaveCodesWorkTheirOwnStation) {
  const int start[] = {2, 4, 5, 6}, leave[] = {3, 7, 8, 9};
  for (int k = 1; k <= 4; ++k) {
    hub().take_now = start[k - 1];
    hub().take();
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(station(j).ready, j == k) << "code " << start[k - 1] << ", station " << j;
    EXPECT_EQ(hub().take_now, 0);
    EXPECT_FALSE(walk().enabled() || look().enabled());
    EXPECT_FALSE(active("/UI/Ready") || active("/UI/Take"));
    EXPECT_TRUE(active("/UI/Cal"));
    // The leave code clears only its station and brings the aim button back; walking and
    // looking wait for Cancel.
    station(1).ready = station(2).ready = station(3).ready = station(4).ready = true;
    obj("/UI/Take").setActive(true);
    hub().take_now = leave[k - 1];
    hub().take();
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(station(j).ready, j != k) << "code " << leave[k - 1] << ", station " << j;
    EXPECT_EQ(hub().take_now, 0);
    EXPECT_TRUE(active("/UI/Ready"));
    EXPECT_FALSE(active("/UI/Take"));
    EXPECT_FALSE(walk().enabled() || look().enabled());
    statesOf("/Player");
    hub().Cancel();
    for (int j = 1; j <= 4; ++j) EXPECT_FALSE(station(j).ready);
    EXPECT_TRUE(walk().enabled() && look().enabled());
    EXPECT_TRUE(active("/UI/Ready"));
    EXPECT_FALSE(active("/UI/Cal") || active("/UI/Take"));
    EXPECT_EQ(statesOf("/Player"), std::vector<std::string>{"Pistol_gen_off"});
  }
  // With the rifle in hand the animations are the rifle's.
  hub().pistolet = false;
  hub().take_now = 5;
  hub().take();
  hub().Cancel();
  EXPECT_EQ(statesOf("/Player"), (std::vector<std::string>{"Avtomat_gen_on", "Avtomat_gen_off"}));
}

TEST_F(Take, CodesOutsideTheTableDoNothing) {
  for (int code : {0, -1, 10, 50, 96, 100}) {
    obj("/UI/Take").setActive(true);
    obj("/UI/Ready").setActive(false);
    hub().take_now = code;
    const int reserve = pistol->bulletsLeft + rifle->bulletsLeft;
    hub().take();
    EXPECT_EQ(hub().take_now, code);
    EXPECT_TRUE(active("/UI/Take")) << code;
    EXPECT_FALSE(active("/UI/Ready") || active("/UI/Cal")) << code;
    EXPECT_FALSE(hub().wake_up) << code;
    EXPECT_EQ(pistol->bulletsLeft + rifle->bulletsLeft, reserve) << code;
    EXPECT_TRUE(walk().enabled()) << code;
  }
}

TEST_F(Take, AmmoBoxFillsTheRifleMostlyAndThePistolOnceInNinetyNine) {
  auto& sfx = *obj("/UI").getComponent<AudioSource>();
  sfx.oneShotHistory().takeUnread();
  // The box offers itself from close by; the take removes it.
  playerAt("/Ammo_77", 2);
  step(1);
  ASSERT_EQ(hub().take_now, 1);
  ASSERT_EQ(hub().Ammo_name, "Ammo_77");
  ASSERT_TRUE(active("/UI/Take"));
  obj("/UI/Ready").setActive(false);
  hub().take();
  step(1);
  EXPECT_EQ(world->find("Ammo_77"), nullptr);
  EXPECT_EQ(hub().take_now, 0);
  EXPECT_FALSE(active("/UI/Take"));
  EXPECT_TRUE(active("/UI/Ready"));
  EXPECT_EQ(sfx.oneShotHistory().takeUnread().at(0).clip, "aim");
  // Many more takes (of boxes already gone: the rounds come all the same), pistol in hand.
  hub().Ammo_name = "no such box";
  int toRifle = 0, toPistol = 0;
  for (int i = 0; i < 600; ++i) {
    const int p = pistol->bulletsLeft, r = rifle->bulletsLeft;
    hub().take_now = 1;
    hub().take();
    const int dp = pistol->bulletsLeft - p, dr = rifle->bulletsLeft - r;
    ASSERT_TRUE((dp == 0) != (dr == 0)) << "one reserve gains, take " << i;
    if (dr) {
      ++toRifle;
      ASSERT_TRUE(dr >= 10 && dr <= 29) << dr;
    } else {
      ++toPistol;
      ASSERT_TRUE(dp >= 3 && dp <= 14) << dp;
    }
  }
  EXPECT_GE(toPistol, 1);
  EXPECT_LE(toPistol, 20);
  EXPECT_EQ(obj("/UI/Ammo").getComponent<Text>()->text,
            std::to_string(pistol->currentBullets) + " / " + std::to_string(pistol->bulletsLeft));
  EXPECT_EQ(logCount("NE TO!!!!!!!!!"), 0);
}

TEST_F(Take, AmmoBoxWithoutARifleGoesToTheWeaponInHand) {
  hub().avtomat = Ref<GameObject>();
  const int rifleBefore = rifle->bulletsLeft;
  for (int i = 0; i < 50; ++i) {
    const int before = pistol->bulletsLeft;
    hub().take_now = 1;
    hub().take();
    const int gain = pistol->bulletsLeft - before;
    ASSERT_TRUE(gain >= 5 && gain <= 14) << gain;
  }
  EXPECT_EQ(rifle->bulletsLeft, rifleBefore);
  EXPECT_EQ(logCount("NE TO!!!!!!!!!"), 50);
}

TEST_F(Take, PickupOffersWithinFiveAndWithdrawsBetweenFiveAndSix) {
  struct Case {
    float d;
    enum { Offers, Withdraws, Untouched } effect;
  } cases[] = {{0.5f, Case::Offers},    {4.99f, Case::Offers},   {5.0f, Case::Untouched}, {5.01f, Case::Withdraws},
               {5.99f, Case::Withdraws}, {6.0f, Case::Untouched}, {9, Case::Untouched}};
  for (const auto& c : cases) {
    playerAt("/Ammo_77", c.d);
    hub().take_now = 42;
    hub().Ammo_name = "other";
    obj("/UI/Take").setActive(true);
    step(1);
    const int want = c.effect == Case::Offers ? 1 : c.effect == Case::Withdraws ? 0 : 42;
    EXPECT_EQ(hub().take_now, want) << c.d;
    EXPECT_EQ(active("/UI/Take"), c.effect != Case::Withdraws) << c.d;
    EXPECT_EQ(hub().Ammo_name, c.effect == Case::Offers ? "Ammo_77" : "other") << c.d;
  }
}

TEST_F(Take, ReviveWakesTheMateOneSecondAfterThePress) {
  statesOf("/Doni");
  playerAt("/Doni/DIE", 2);
  step(1);
  ASSERT_EQ(hub().take_now, 97);
  obj("/UI/Ready").setActive(false);
  hub().take();
  EXPECT_EQ(statesOf("/Doni"), std::vector<std::string>{"WAKE_UP"});
  EXPECT_TRUE(hub().wake_up);
  EXPECT_EQ(hub().take_now, 97) << "the code waits for the wake-up";
  EXPECT_TRUE(active("/UI/Ready"));
  EXPECT_FALSE(active("/UI/Take"));
  step(58);  // just under a second
  EXPECT_FALSE(woken("Doni"));
  EXPECT_FALSE(brain("Doni").enabled());
  EXPECT_TRUE(active("/Doni/DIE"));
  step(4);
  EXPECT_TRUE(woken("Doni"));
  EXPECT_TRUE(brain("Doni").enabled());
  EXPECT_EQ(statesOf("/Doni").at(0), "WAKE_UP");
  EXPECT_EQ(statesOf("/Pulse_Doni"), std::vector<std::string>{"pulse"});
  EXPECT_FALSE(active("/Doni/DIE"));
  EXPECT_EQ(hub().take_now, 0);
  EXPECT_TRUE(hub().wake_up) << "the wait runs once more";
  // Within that second the player reaches Mike's marker: he is revived without a press.
  playerAt("/Mike/DIE", 1);
  step(62);
  EXPECT_TRUE(woken("Mike"));
  EXPECT_FALSE(active("/Mike/DIE"));
  EXPECT_EQ(statesOf("/Pulse_Mike"), std::vector<std::string>{"pulse"});
  EXPECT_FALSE(woken("John"));
  // Away from every marker the next wait finds no code and ends.
  playerAt("/Ammo_77", 20);
  step(62);
  EXPECT_FALSE(hub().wake_up);
  EXPECT_EQ(statesOf("/Pulse_John"), std::vector<std::string>{});
}

TEST_F(Take, SquadOrderButtonAlternatesHoldAndFollowStartingWithHold) {
  auto& follower = *obj("/AIP").getComponent<AIPos>();
  auto& face = *obj("/SquadButton").getComponent<Image>();
  struct Press {
    bool follows;
    const char* sprite;
  } presses[] = {{false, "squad_hold"}, {true, "squad_follow"}, {false, "squad_hold"}};
  for (const auto& p : presses) {
    hub().AIComand();
    EXPECT_EQ(follower.active, p.follows);
    EXPECT_EQ(hub().Comand, !p.follows);
    ASSERT_TRUE(face.sprite);
    EXPECT_EQ(face.sprite->name, p.sprite);
  }
}

}  // namespace
}  // namespace test
}  // namespace outpost

namespace outpost::test {
namespace {

// A reserve at the top of int (set by a scene or the console) stays there through pickups.
TEST_F(Take, AmmoBoxOnAFullReserveHoldsAtTheTopOfInt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  pistol->bulletsLeft = rifle->bulletsLeft = kMax;
  hub().Ammo_name = "no such box";
  for (int i = 0; i < 300; ++i) {
    hub().take_now = 1;
    hub().take();
  }
  hub().avtomat = Ref<GameObject>();  // the weapon in hand's own pickup
  hub().take_now = 1;
  hub().take();
  EXPECT_EQ(pistol->bulletsLeft, kMax);
  EXPECT_EQ(rifle->bulletsLeft, kMax);
}

}  // namespace
}  // namespace outpost::test
