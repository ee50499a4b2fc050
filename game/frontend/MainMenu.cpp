/*
 * Turns button presses into changes of the scene, the preferences and the hub, with the numbers
 * for levels and weapons kept in tables at the top. Outside `online`, SelectLevel and the weapon
 * choices write straight into the UIControl hub and the spawners, and Start_now then enables
 * LookCamera, which reads the hub when the intro ends. With `online`, the weapon choices go into
 * preferences instead and Start_now activates the connection object. Each choice checks its range
 * and its threshold before it changes anything, so a refused press leaves the earlier choice
 * intact.
 */
#include "game/frontend/MainMenu.h"

#include <array>
#include <optional>

#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "engine/present/Camera.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/LookCamera.h"
#include "game/frontend/MenuLinks.h"
#include "game/monsters/EnemuCreate.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {

constexpr const char* kComplite = "Complite";
constexpr const char* kKill = "Kill";
constexpr const char* kSpeedViews = "Speed_Views";
constexpr const char* kRenderDistance = "Renderdistance";
constexpr const char* kQuality = "QualutySet";
constexpr const char* kFence = "fence/fence (9)";

// ---- the levels: what a choice sets; an empty value leaves the scene's own.
struct SpawnerRow {
  std::optional<int> max_time, heath_monster, All_monster_limit;
};
struct LevelRow {
  // The lowest stored "Complite" that opens the level.
  int needsComplite;
  SpawnerRow first, second;
  std::optional<float> countdown;
  std::optional<float> level_now;
  bool removeFence;
  bool nightSun;
};
// Indexed by the argument of SelectLevel. Row 1, for example, needs "Complite" 1, gives the
// spawners a `max_time` of 15 and 25, sets the countdown to 420 and `level_now` to 1, and removes
// the fence.
const std::array<LevelRow, 3> kLevels = {{
    {0, {30, 70, {}}, {{}, {}, {}}, {}, {}, false, false},
    {1, {15, 150, 50}, {25, 150, 50}, 420.0f, 1.0f, true, false},
    {2, {10, 200, 100}, {10, 200, 100}, 600.0f, 2.0f, true, true},
}};

// ---- the weapons
struct PistolRow {
  int needsKill;
  float interval;
};
// The index is the pistol's number and must match the order of the button names and of the model
// and top arrays in SelectPistol: entry 1 is "MK23" everywhere, with 30 kills and an interval of
// 0.35.
const std::array<PistolRow, 4> kPistols = {{{0, 0.45f}, {30, 0.35f}, {50, 0.5f}, {250, 0.7f}}};
const std::string kPistolButtons[4] = {"Beretta", "MK23", "1911", "Glock"};
const std::string kPistolButtonsOnline[4] = {"Beretta", "MK23", "1911", "Deagle"};
constexpr const char* kPistolPath = "UI_MENU/Scroll_pistols/TextContent/Pistolets/Select_Pistol/";

struct RifleRow {
  int needsKill;
  float interval;
  int sound;
};
// The order must match kRifleButtons and the models in SelectAvtomat.
const std::array<RifleRow, 3> kRifles = {{{100, 0.12f, 3}, {150, 0.10f, 4}, {200, 0.15f, 5}}};
const std::string kRifleButtons[3] = {"M4A1", "P90", "ACWR"};
constexpr const char* kRiflePath = "UI_MENU/Scroll_Avtomat/TextContent/Avtomats/Select_Avtomat/";

// Quality buttons pass 1..3; the engine's level and the stored value are these.
constexpr int kQualityLevels[3] = {2, 3, 5};

void applySpawner(const Ref<GameObject>& spawner, const SpawnerRow& row, const char* what) {
  // Leaves before the component is looked up, so a level that changes nothing on a spawner does
  // not need that spawner to be there. Level 0 relies on this for its second one.
  if (!row.max_time && !row.heath_monster && !row.All_monster_limit) return;
  auto& s = componentOn<EnemuCreate>(spawner, what);
  if (row.max_time) s.max_time = *row.max_time;
  if (row.heath_monster) s.heath_monster = *row.heath_monster;
  if (row.All_monster_limit) s.All_monster_limit = *row.All_monster_limit;
}

void colour(GameObject* button, Color c) {
  // A button that is not in the scene, or has no Image, is skipped, so callers can pass the result
  // of a lookup unchecked.
  if (!button) return;
  if (auto* img = button->getComponent<Image>()) img->color = c;
}

}  // namespace

void MainMenu::reflect(TypeBuilder<MainMenu>& b) {
  b.field("online", &MainMenu::online)
      .field("GameManagerConnection", &MainMenu::GameManagerConnection)
      .field("MainCamera", &MainMenu::MainCamera)
      .field("Holicopter", &MainMenu::Holicopter)
      .field("MaMenu", &MainMenu::MaMenu)
      .field("SettingsMenu", &MainMenu::SettingsMenu)
      .field("DonatMenu", &MainMenu::DonatMenu)
      .field("Low", &MainMenu::Low)
      .field("Normal", &MainMenu::Normal)
      .field("Hard", &MainMenu::Hard)
      .field("select_levels", &MainMenu::select_levels)
      .field("select_pistols", &MainMenu::select_pistols)
      .field("select_avtomat", &MainMenu::select_avtomat)
      .field("pistols_models", &MainMenu::pistols_models)
      .field("enemy_monster", &MainMenu::enemy_monster)
      .field("enemy_monster_2", &MainMenu::enemy_monster_2)
      .field("Sun_01", &MainMenu::Sun_01)
      .field("Sun_02", &MainMenu::Sun_02)
      .field("skip", &MainMenu::skip)
      .field("UICONTROL", &MainMenu::UICONTROL)
      .field("UIControl", &MainMenu::UIControl)
      .field("btn_start_now", &MainMenu::btn_start_now)
      .field("btn_switch", &MainMenu::btn_switch)
      .field("beretta", &MainMenu::beretta)
      .field("mk23", &MainMenu::mk23)
      .field("p1911", &MainMenu::p1911)
      .field("glock", &MainMenu::glock)
      .field("top_beretta", &MainMenu::top_beretta)
      .field("top_mk23", &MainMenu::top_mk23)
      .field("top_p1911", &MainMenu::top_p1911)
      .field("top_glock", &MainMenu::top_glock)
      .field("m4a1", &MainMenu::m4a1)
      .field("p90", &MainMenu::p90)
      .field("acwr", &MainMenu::acwr)
      .field("SP", &MainMenu::SP)
      .field("RD", &MainMenu::RD)
      .field("newColor", &MainMenu::newColor)
      .field("oldColor", &MainMenu::oldColor)
      .field("select_weapon", &MainMenu::select_weapon)
      .field("def_sel_weapon", &MainMenu::def_sel_weapon)
      .field("camera_menu", &MainMenu::camera_menu)
      .field("camera_player", &MainMenu::camera_player)
      .field("final_camera", &MainMenu::final_camera)
      .field("DisplayMultu", &MainMenu::DisplayMultu);
  b.op("PlayGame", &MainMenu::PlayGame)
      .op("Settings", &MainMenu::Settings)
      .op("Donate", &MainMenu::Donate)
      .op("BackMenu", &MainMenu::BackMenu)
      .op("QuitGame", &MainMenu::QuitGame)
      .op("MultiPlayers", &MainMenu::MultiPlayers)
      .op("Insta", &MainMenu::Insta)
      .op("Goggle", &MainMenu::Goggle)
      .op("Language", &MainMenu::Language)
      .op("SelectGraphic", &MainMenu::SelectGraphic)
      .op("SpeedViews", &MainMenu::SpeedViews)
      .op("Renderdistance", &MainMenu::Renderdistance)
      .op("SelectLevel", &MainMenu::SelectLevel)
      .op("SelectPistol", &MainMenu::SelectPistol)
      .op("SelectAvtomat", &MainMenu::SelectAvtomat)
      .op("Start_now", &MainMenu::Start_now);
}

// ---- start: restore the settings

void MainMenu::Start() {
  Preferences& prefs = world().prefs();
  // Pistol 0 has a threshold of 0, so the networked menu starts with a pistol stored and the start
  // button active. This replaces a "Selected_pistol" stored earlier.
  if (online) SelectPistol(0);
  // Raises a fresh profile to 1, which meets the threshold of level index 1; only index 2 stays
  // locked.
  if (prefs.getInt(kComplite) == 0) prefs.setInt(kComplite, 1);

  // Zero stands for "nothing stored": the slider's value from the scene is then kept and written
  // as the first setting. A stored value of exactly 0 is treated the same way.
  if (float v = prefs.getFloat(kSpeedViews); v != 0) SP->setValue(v);
  else prefs.setFloat(kSpeedViews, SP->value());
  if (float v = prefs.getFloat(kRenderDistance); v != 0) RD->setValue(v);
  else prefs.setFloat(kRenderDistance, RD->value());
  // Taken from the slider, which holds the right distance after either branch.
  setFarClip(RD->value());

  const int stored = prefs.getInt(kQuality);
  // The stored number is the engine's level, not the button's: 5 is Hard, 3 is Normal, and
  // anything else, including nothing stored, falls back to Low with level 2. The fallback is
  // applied but not written back.
  GameObject* button = stored == 5 ? Hard.get() : stored == 3 ? Normal.get() : Low.get();
  const int level = stored == 5 ? 5 : stored == 3 ? 3 : 2;
  colour(button, newColor);
  world().setQualityLevel(level);
}

void MainMenu::setFarClip(float distance) {
  // The networked level's menu has no final camera, and no player camera before the session.
  for (auto* cam : {&camera_menu, &camera_player, &final_camera})
    if (*cam) (*cam)->farClipPlane = distance;
}

// ---- panels

void MainMenu::PlayGame() {
  MaMenu->setActive(false);
  select_levels->setActive(true);
}

void MainMenu::Settings() {
  SettingsMenu->setActive(true);
  MaMenu->setActive(false);
}

void MainMenu::Donate() {
  DonatMenu->setActive(true);
  MaMenu->setActive(false);
}

void MainMenu::BackMenu() {
  MaMenu->setActive(true);
  // Closes both panels without asking which one was open.
  SettingsMenu->setActive(false);
  DonatMenu->setActive(false);
}

void MainMenu::QuitGame() { world().quit(); }

void MainMenu::MultiPlayers() {
  DisplayMultu->setActive(true);
  // The lobby connects from here; a build without the lobby only shows its screen.
  if (DisplayMultu->getComponent("MainMenuMultuplayeers"))
    world().invoke(*DisplayMultu, "MainMenuMultuplayeers.StartCon", {});
  MaMenu->setActive(false);
}

std::string MainMenu::link(const std::string& name) {
  return menuLink(world().resources().root(), name, world().log());
}

void MainMenu::Insta() {
  if (std::string url = link("social"); !url.empty()) world().openURL(url);
}

void MainMenu::Goggle() {
  if (std::string url = link("store"); !url.empty()) world().openURL(url);
}

// ---- settings

void MainMenu::Language(int lang) {
  static constexpr const char* kCodes[] = {"EN", "RU", "JP", "KR"};
  // An index outside 0..3 keeps the stored language, but the scene is reloaded all the same.
  if (lang >= 0 && lang < 4) world().prefs().setString("Lang", kCodes[lang]);
  world().loadScene(0);
}

void MainMenu::markQuality(GameObject* chosen) {
  // All three are coloured, so the mark of the previous choice goes away together with the new one
  // being set.
  for (GameObject* b : {Low.get(), Normal.get(), Hard.get()}) colour(b, b == chosen ? newColor : oldColor);
}

void MainMenu::SelectGraphic(int gr) {
  if (gr < 1 || gr > 3) return;
  GameObject* buttons[3] = {Low.get(), Normal.get(), Hard.get()};
  markQuality(buttons[gr - 1]);
  // Button 3 gives index 2 and so level 5, the number that Start compares with when it restores
  // the setting.
  const int level = kQualityLevels[gr - 1];
  world().setQualityLevel(level);
  world().prefs().setInt(kQuality, level);
}

void MainMenu::SpeedViews(float NeedSpeed) { world().prefs().setFloat(kSpeedViews, NeedSpeed); }

void MainMenu::Renderdistance(float NeedDistance) {
  world().prefs().setFloat(kRenderDistance, NeedDistance);
  setFarClip(NeedDistance);
}

// ---- the way into play

void MainMenu::SelectLevel(int level) {
  if (level < 0 || level > 2) return;
  const LevelRow& row = kLevels[size_t(level)];
  // With "Complite" at 1, levels 0 and 1 pass and level 2 returns here, before the scene is
  // touched.
  if (world().prefs().getInt(kComplite) < row.needsComplite) return;
  if (row.removeFence)
    if (GameObject* fence = world().find(kFence)) fence->setActive(false);
  // The member `UIControl` hides the class of the same name inside MainMenu, so the type has to be
  // written with its namespace.
  auto& hub = componentOn<outpost::UIControl>(UIControl, "UIControl");
  if (row.level_now) hub.level_now = *row.level_now;
  if (row.nightSun) {
    Sun_01->setActive(false);
    Sun_02->setActive(true);
  }
  // For level 2 both spawners get 10, 200 and 100; for level 0 the first gets 30 and 70 and keeps
  // its own limit.
  applySpawner(enemy_monster, row.first, "enemy_monster");
  applySpawner(enemy_monster_2, row.second, "enemy_monster_2");
  select_pistols->setActive(true);
  select_avtomat->setActive(true);
  select_levels->setActive(false);
  // The countdown is written through `UICONTROL`, a separate reference from the `UIControl` used
  // above. Level 0 has no countdown and never looks at it.
  if (row.countdown) componentOn<outpost::UIControl>(UICONTROL, "UICONTROL").gererate_time = *row.countdown;
}

// Each button is found by its full path, `prefix` followed by the name, so `prefix` must end in a
// slash and `names` must hold at least `count` entries. Renaming a button in the scene leaves it
// uncoloured without a message.
void MainMenu::colourWeaponButtons(const char* prefix, const std::string* names, int count, int chosen) {
  for (int i = 0; i < count; ++i)
    colour(world().find(prefix + names[i]), i == chosen ? select_weapon : def_sel_weapon);
}

void MainMenu::SelectPistol(int pistol) {
  if (pistol < 0 || pistol > 3) return;
  const PistolRow& row = kPistols[size_t(pistol)];
  if (world().prefs().getInt(kKill) < row.needsKill) return;
  colourWeaponButtons(kPistolPath, online ? kPistolButtonsOnline : kPistolButtons, 4, pistol);
  if (online) {
    // No model or hub is touched here; the choice lives only in the preference.
    world().prefs().setInt("Selected_pistol", pistol);
  } else {
    Ref<GameObject>* models[4] = {&beretta, &mk23, &p1911, &glock};
    Ref<GameObject>* tops[4] = {&top_beretta, &top_mk23, &top_p1911, &top_glock};
    // An earlier press may have activated another model, so the other three are switched off
    // before the chosen one is shown.
    for (int i = 0; i < 4; ++i)
      if (i != pistol) (*models[i])->setActive(false);
    GameObject* model = models[pistol]->get();
    (*models[pistol])->setActive(true);
    // The hub gets the same model in both weapon fields and the same interval in both speed
    // fields. Pistol 1 gives it `mk23`, `top_mk23` and 0.35; these must change together, or the
    // hub would mix two pistols.
    auto& hub = componentOn<outpost::UIControl>(UIControl, "UIControl");
    hub.pistolet = true;
    hub.speed_fire = row.interval;
    hub.speed_fire_pistol = row.interval;
    hub.weapon_berreta = model;
    hub.pistol = model;
    hub.berreta_top = tops[pistol]->get();
    componentOn<Animator>(hub.player, "the hub's player").Play("Pistol_wait");
  }
  // Reached only by an accepted pistol; SelectAvtomat does not activate the start button, which is
  // why the rifle is optional.
  btn_start_now->setActive(true);
}

void MainMenu::SelectAvtomat(int avtomat) {
  // The networked level's buttons pass 1..3 (0 there is "no rifle"), scene 0's pass 0..2.
  const int index = online ? avtomat - 1 : avtomat;
  // Button 2 of the networked level and button 1 of scene 0 both arrive at index 1, the P90, which
  // needs 150 kills.
  if (index < 0 || index > 2) return;
  const RifleRow& row = kRifles[size_t(index)];
  if (world().prefs().getInt(kKill) < row.needsKill) return;
  if (online) {
    colourWeaponButtons(kRiflePath, kRifleButtons, 3, index);
    // Stores the button's own number, not the index: the P90 is stored as 2, which keeps 0 free
    // for "no rifle".
    world().prefs().setInt("Selected_avtomat", avtomat);
    return;
  }
  btn_switch->setActive(true);
  colourWeaponButtons(kRiflePath, kRifleButtons, 3, index);
  Ref<GameObject>* models[3] = {&m4a1, &p90, &acwr};
  // Only the hub learns of the rifle; unlike a pistol's, its model is not activated here, and the
  // `pistolet` flag is left as it is.
  auto& hub = componentOn<outpost::UIControl>(UIControl, "UIControl");
  hub.sound_avtomat = row.sound;
  hub.speed_fire_avtovat = row.interval;
  hub.avtomat = models[index]->get();
}

void MainMenu::Start_now() {
  btn_start_now->setActive(false);
  // The networked path returns early: it has no intro, so the helicopter is hidden and the menu
  // deactivates itself at once.
  if (online) {
    select_pistols->setActive(false);
    select_avtomat->setActive(false);
    GameManagerConnection->setActive(true);
    // Found by name, and enabled only if the object carries it; the object itself is activated
    // first.
    if (Component* starter = GameManagerConnection->getComponent("GameManagerConnect")) starter->setEnabled(true);
    world().destroy(pistols_models.get());
    Holicopter->setActive(false);
    gameObject().setActive(false);
    return;
  }
  UIControl->setActive(true);
  select_pistols->setActive(false);
  select_avtomat->setActive(false);
  // Enabling this behaviour is what starts the intro; its Update then takes over the camera.
  componentOn<LookCamera>(MainCamera, "MainCamera").setEnabled(true);
  Holicopter->setActive(true);
  componentOn<Animation>(Holicopter, "Holicopter").Play("scene");
  world().destroy(pistols_models.get());
  // The menu's object is kept for the length of the intro, 20, instead of being destroyed at once.
  // Skipping the intro does not shorten this delay.
  world().destroy(&gameObject(), LookCamera::kLength);
  skip->setActive(true);
  componentOn<AudioSource>(MainCamera, "MainCamera").setEnabled(false);
}

}  // namespace outpost
