// The main menu: its first start, the settings it restores and stores, the level table
// reaching the spawners and the countdown, and the weapon choice with its kill thresholds.
#include "tests/game/frontend/MenuFixture.h"

#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"

namespace outpost::test {
namespace {

// kNew and kOld mark the chosen and the other quality buttons; kSelected and kUnselected do the
// same for the weapon buttons.
const Color kNew{0, 1, 0, 1}, kOld{1, 1, 1, 1}, kSelected{1, 0.8f, 0, 1}, kUnselected{0.3f, 0.3f, 0.3f, 1};
const char* kPistolButtons = "/UI_MENU/Scroll_pistols/TextContent/Pistolets/Select_Pistol/";

// With an empty store, Complite becomes 1, which opens levels 0 and 1. The view speed and render
// distance are written out as well, and the distance reaches all three cameras, also those not in
// use yet. Without a stored quality the level is 2, shown as Low.
TEST_F(Menu, FirstStartOpensTwoLevelsAndStoresTheSceneSettings) {
  start();
  EXPECT_EQ(w->prefs().getInt("Complite"), 1);
  EXPECT_FLOAT_EQ(w->prefs().getFloat("Speed_Views"), 1.5f);
  EXPECT_FLOAT_EQ(w->prefs().getFloat("Renderdistance"), 400);
  for (const char* cam : {"/MainCamera", "/Player/Camera", "/EndCamera"}) EXPECT_FLOAT_EQ(farClip(cam), 400) << cam;
  EXPECT_EQ(w->qualityLevel(), 2);
  EXPECT_EQ(colourOf("/UI_MENU/Settings_ok/Low"), kNew);
}

TEST_F(Menu, StartRestoresStoredSettings) {
  // A value other than the first-start 1, so that a start which overwrote the progress would be
  // noticed.
  w->prefs().setInt("Complite", 2);
  w->prefs().setFloat("Speed_Views", 2.25f);
  w->prefs().setFloat("Renderdistance", 700);
  start();
  EXPECT_EQ(w->prefs().getInt("Complite"), 2);
  EXPECT_FLOAT_EQ(w->findPath("/UI_MENU/Settings_ok/Speed")->getComponent<Slider>()->value(), 2.25f);
  EXPECT_FLOAT_EQ(farClip("/Player/Camera"), 700);
}

// Levels 5 and 3 have buttons of their own. A stored 4 has none and falls back to level 2, Low,
// rather than to its nearest neighbour.
TEST_F(Menu, StoredQualityPicksItsButton) {
  struct Case { int stored; int level; const char* button; };
  for (Case c : {Case{5, 5, "Hight"}, Case{3, 3, "Normal"}, Case{4, 2, "Low"}, Case{2, 2, "Low"}}) {
    // The world is kept from case to case; start() loads the scene again over the changed
    // preference.
    w->prefs().setInt("QualutySet", c.stored);
    start();
    EXPECT_EQ(w->qualityLevel(), c.level) << c.stored;
    EXPECT_EQ(colourOf(std::string("/UI_MENU/Settings_ok/") + c.button), kNew) << c.stored;
  }
}

TEST_F(Menu, SettingsActAndAreStored) {
  start();
  // SelectGraphic takes the button's number, not the engine's quality level: 3 gives level 5, 2
  // gives 3 and 1 gives 2. What is stored is the level, which is also what the start reads back.
  struct Case { int gr; int level; const char* button; };
  for (Case c : {Case{3, 5, "Hight"}, Case{2, 3, "Normal"}, Case{1, 2, "Low"}}) {
    menu->SelectGraphic(c.gr);
    EXPECT_EQ(w->qualityLevel(), c.level);
    EXPECT_EQ(w->prefs().getInt("QualutySet"), c.level);
    for (const char* b : {"Low", "Normal", "Hight"})
      EXPECT_EQ(colourOf(std::string("/UI_MENU/Settings_ok/") + b), std::string(b) == c.button ? kNew : kOld);
  }
  // 4 and 0 belong to no button, so level 2 from the last case of the loop stays both in force and
  // in the store.
  menu->SelectGraphic(4);
  menu->SelectGraphic(0);
  EXPECT_EQ(w->qualityLevel(), 2);
  EXPECT_EQ(w->prefs().getInt("QualutySet"), 2);

  menu->Renderdistance(250);
  EXPECT_FLOAT_EQ(w->prefs().getFloat("Renderdistance"), 250);
  for (const char* cam : {"/MainCamera", "/Player/Camera", "/EndCamera"}) EXPECT_FLOAT_EQ(farClip(cam), 250);
  menu->SpeedViews(0.75f);
  EXPECT_FLOAT_EQ(w->prefs().getFloat("Speed_Views"), 0.75f);
}

TEST_F(Menu, PanelsLinksAndQuit) {
  start();
  menu->Settings();
  EXPECT_TRUE(active("/UI_MENU/Settings_ok"));
  EXPECT_FALSE(active("/UI_MENU/MainMenu"));
  menu->BackMenu();
  EXPECT_TRUE(active("/UI_MENU/MainMenu"));
  EXPECT_FALSE(active("/UI_MENU/Settings_ok"));
  menu->Donate();
  EXPECT_TRUE(active("/UI_MENU/Donate"));
  // Returns from the donation panel first, so that the lobby is opened from the main menu.
  menu->BackMenu();
  menu->MultiPlayers();
  EXPECT_TRUE(active("/UI_MENU/Lobby"));
  EXPECT_FALSE(active("/UI_MENU/MainMenu"));
  menu->Insta();
  menu->Goggle();
  // The world records the opened addresses in call order, so the list also tells which of the two
  // methods opened which page.
  EXPECT_EQ(w->openedURLs(),
            (std::vector<std::string>{"https://social.example/outpost", "https://store.example/developer/outpost"}));
  EXPECT_FALSE(w->quitRequested());
  menu->QuitGame();
  EXPECT_TRUE(w->quitRequested());
}

TEST_F(Menu, LanguageIsStoredAndTheMenuReloads) {
  start();
  menu->SelectGraphic(3);  // a change the reload keeps: it is stored
  menu->Language(1);
  EXPECT_EQ(w->prefs().getString("Lang"), "RU");
  menu->Language(7);  // no language: nothing written
  EXPECT_EQ(w->prefs().getString("Lang"), "RU");
  // Opens the level panel in the old scene. Finding it closed after the step proves that the scene
  // was really loaded again.
  menu->PlayGame();
  step();  // the reload happens at the frame's end
  EXPECT_TRUE(w->findPath("/UI_MENU/MainMenu")->activeSelf());
  EXPECT_FALSE(w->findPath("/UI_MENU/Levels")->activeSelf());
}

TEST_F(Menu, TheLevelTableReachesTheSpawnersAndTheCountdown) {
  struct Case {
    int level;
    int max1, max2, heath1, heath2, limit1, limit2;
    float countdown, level_now;
    bool fence, sun2;
  };
  // Read a row from left to right in the order of Case. Level 1, for example, sets the spawners'
  // max_time to 15 and 25, health to 150 and limits to 50 for both, the countdown to 420, and has
  // neither the fence nor the second sun.
  const Case cases[] = {
      {0, 30, 40, 70, 100, 100, 100, 300, 0, true, false},
      {1, 15, 25, 150, 150, 50, 50, 420, 1, false, false},
      {2, 10, 10, 200, 200, 100, 100, 600, 2, false, true},
  };
  for (const Case& c : cases) {
    // 2 opens all three levels of the table.
    w->prefs().setInt("Complite", 2);
    start();
    menu->PlayGame();
    menu->SelectLevel(c.level);
    EXPECT_EQ(spawner(1).max_time, c.max1) << c.level;
    EXPECT_EQ(spawner(2).max_time, c.max2) << c.level;
    EXPECT_EQ(spawner(1).heath_monster, c.heath1) << c.level;
    EXPECT_EQ(spawner(2).heath_monster, c.heath2) << c.level;
    EXPECT_EQ(spawner(1).All_monster_limit, c.limit1) << c.level;
    EXPECT_EQ(spawner(2).All_monster_limit, c.limit2) << c.level;
    EXPECT_FLOAT_EQ(hub->gererate_time, c.countdown) << c.level;
    EXPECT_FLOAT_EQ(hub->level_now, c.level_now) << c.level;
    EXPECT_EQ(active("/fence/fence (9)"), c.fence) << c.level;
    EXPECT_EQ(active("/Sun_02"), c.sun2) << c.level;
    // Exactly one of the two suns is active at each level.
    EXPECT_NE(active("/Sun_01"), c.sun2) << c.level;
    EXPECT_TRUE(active("/UI_MENU/Scroll_pistols"));
    EXPECT_TRUE(active("/UI_MENU/Scroll_Avtomat"));
    EXPECT_FALSE(active("/UI_MENU/Levels"));
  }
}

TEST_F(Menu, LockedLevelsDoNotRespond) {
  start();  // first start: levels 0 and 1 open
  menu->PlayGame();
  // Level 2 is locked while Complite is 1; 3 and -1 lie outside the table.
  for (int level : {2, 3, -1}) {
    menu->SelectLevel(level);
    EXPECT_TRUE(active("/UI_MENU/Levels")) << level;
    // No row of the level table gives the first spawner 40 (they give 30, 15 and 10), so this is
    // still the scene's value and nothing was applied.
    EXPECT_EQ(spawner(1).max_time, 40) << level;
  }
  menu->SelectLevel(1);
  EXPECT_FALSE(active("/UI_MENU/Levels"));
}

TEST_F(Menu, WeaponsRespondByTheKillTotal) {
  // 40 lies between the thresholds of pistol 1 (30) and pistol 2 (50), and is too low for the
  // rifles tried below.
  w->prefs().setInt("Kill", 40);
  start();
  menu->PlayGame();
  menu->SelectLevel(0);
  menu->SelectPistol(2);  // needs 50
  EXPECT_FALSE(active("/UI_MENU/Start"));
  menu->SelectPistol(1);  // needs 30
  EXPECT_TRUE(active("/UI_MENU/Start"));
  EXPECT_TRUE(active("/Player/MK23"));
  for (const char* off : {"/Player/Beretta", "/Player/1911", "/Player/Glock"}) EXPECT_FALSE(active(off));
  EXPECT_TRUE(hub->pistolet);
  // The pistol is also the weapon in hand now, so its rate goes into the general field as well as
  // the pistol's own.
  EXPECT_FLOAT_EQ(hub->speed_fire, 0.35f);
  EXPECT_FLOAT_EQ(hub->speed_fire_pistol, 0.35f);
  EXPECT_EQ(hub->weapon_berreta.get(), w->findPath("/Player/MK23"));
  EXPECT_EQ(hub->pistol.get(), w->findPath("/Player/MK23"));
  EXPECT_EQ(hub->berreta_top.get(), w->findPath("/Player/MK23/Top"));
  EXPECT_EQ(w->findPath("/Player")->getComponent<Animator>()->history().takeUnread().back(), "Pistol_wait");
  EXPECT_EQ(colourOf(std::string(kPistolButtons) + "MK23"), kSelected);
  for (const char* b : {"Beretta", "1911", "Glock"}) EXPECT_EQ(colourOf(std::string(kPistolButtons) + b), kUnselected);
  // A refused choice must change nothing: the rate is still the one of the MK23.
  menu->SelectPistol(2);  // the earlier choice stays in force
  EXPECT_FLOAT_EQ(hub->speed_fire, 0.35f);
  for (int rifle : {0, 1, 2, 3, -1}) menu->SelectAvtomat(rifle);
  EXPECT_FALSE(hub->avtomat);
  EXPECT_FALSE(active("/UI/Switch"));
}

TEST_F(Menu, ARifleIsOptionalAndSetsTheHub) {
  // 150 is enough for rifle 1 but not for rifle 2, which needs 200.
  w->prefs().setInt("Kill", 150);
  start();
  menu->PlayGame();
  menu->SelectLevel(0);
  menu->SelectAvtomat(1);
  EXPECT_FALSE(active("/UI_MENU/Start"));  // a rifle alone gives no start button
  EXPECT_TRUE(active("/UI/Switch"));
  EXPECT_EQ(hub->avtomat.get(), w->findPath("/Player/P90"));
  EXPECT_FLOAT_EQ(hub->speed_fire_avtovat, 0.10f);
  EXPECT_EQ(hub->sound_avtomat, 4);
  menu->SelectAvtomat(2);  // needs 200
  // The refused rifle leaves the P90 in the hub.
  EXPECT_EQ(hub->avtomat.get(), w->findPath("/Player/P90"));
}

TEST_F(Menu, TheNetworkedMenuStoresTheChoice) {
  w->prefs().setInt("Kill", 500);
  w->prefs().setInt("Selected_avtomat", 2);
  // Loaded by hand instead of through start(), because `online` has to be set after the load and
  // before the first frame, in which the menu starts. The fixture's `menu` and `hub` stay null
  // here.
  auto r = w->require<SceneLoader>().load("0");
  ASSERT_TRUE(r.ok) << r.error;
  auto* m = w->findPath("/UI_MENU")->getComponent<MainMenu>();
  m->online = true;
  w->step(kDt);
  // Without a stored pistol the first one is chosen and stored, so the start button is there at
  // once. The stored rifle 2 is kept.
  EXPECT_EQ(w->prefs().getInt("Selected_pistol"), 0);
  EXPECT_TRUE(active("/UI_MENU/Start"));
  EXPECT_FALSE(active("/Player/Beretta"));  // the models are scene 0's
  m->SelectAvtomat(0);  // "no rifle" there: nothing
  EXPECT_EQ(w->prefs().getInt("Selected_avtomat"), 2);
  m->SelectAvtomat(3);
  EXPECT_EQ(w->prefs().getInt("Selected_avtomat"), 3);
  m->SelectPistol(3);
  EXPECT_EQ(w->prefs().getInt("Selected_pistol"), 3);
}

TEST_F(Menu, StartHandsOverToTheIntro) {
  start();
  menu->PlayGame();
  menu->SelectLevel(0);
  menu->SelectPistol(0);
  menu->Start_now();
  EXPECT_FALSE(active("/UI_MENU/Start"));
  EXPECT_TRUE(active("/UI"));
  EXPECT_FALSE(active("/UI_MENU/Scroll_pistols"));
  EXPECT_FALSE(active("/UI_MENU/Scroll_Avtomat"));
  EXPECT_TRUE(w->findPath("/MainCamera")->getComponent<LookCamera>()->enabled());
  EXPECT_TRUE(active("/Helicopter"));
  EXPECT_EQ(w->findPath("/Helicopter")->getComponent<Animation>()->currentClip(), "scene");
  EXPECT_TRUE(active("/UI_MENU/Skip"));
  EXPECT_FALSE(w->findPath("/MainCamera")->getComponent<AudioSource>()->enabled());
  step();
  // The showcase is gone after one frame.
  EXPECT_EQ(w->findPath("/Showcase"), nullptr);
  // With the step above this makes 1141 frames, about 19.02 s, still short of the intro's end at
  // 20 s, so the menu must be there. The 70 frames below bring it to 1211, about 20.18 s, and the
  // menu is gone.
  step(60 * 19);
  EXPECT_NE(w->findPath("/UI_MENU"), nullptr);
  step(70);
  EXPECT_EQ(w->findPath("/UI_MENU"), nullptr);
}

}  // namespace
}  // namespace outpost::test
