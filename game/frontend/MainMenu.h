#pragma once
// MainMenu: every button of the front end. Settings (quality, view speed, render distance,
// language) act at once and are stored at once; at its start the menu restores them. The
// way into play is level, then pistol (and optionally a rifle), then the start button, which
// hands over to the intro flight (LookCamera). With `online` the same behaviour serves the
// networked level's weapon choice, which is stored for the session's weapon roster.
//
// Locked choices (a level not yet opened by "Complite", a weapon below its "Kill" threshold)
// do nothing: the lock overlays show why.
#include <string>

#include "engine/core/Core.h"

namespace outpost {

class Camera;
class Slider;

class MainMenu : public Behaviour {
  OUTPOST_COMPONENT(MainMenu, Behaviour)
 public:
  bool online = false;
  Ref<GameObject> GameManagerConnection;
  Ref<GameObject> MainCamera;
  Ref<GameObject> Holicopter;
  Ref<GameObject> MaMenu, SettingsMenu, DonatMenu;
  Ref<GameObject> Low, Normal, Hard;
  Ref<GameObject> select_levels, select_pistols, select_avtomat;
  Ref<GameObject> pistols_models;
  Ref<GameObject> enemy_monster, enemy_monster_2;
  Ref<GameObject> Sun_01, Sun_02;
  Ref<GameObject> skip;
  Ref<GameObject> UICONTROL, UIControl;
  Ref<GameObject> btn_start_now;
  Ref<GameObject> btn_switch;
  Ref<GameObject> beretta, mk23, p1911, glock;
  Ref<GameObject> top_beretta, top_mk23, top_p1911, top_glock;
  Ref<GameObject> m4a1, p90, acwr;
  Ref<Slider> SP, RD;
  Color newColor{1, 1, 1, 1}, oldColor{1, 1, 1, 1};
  Color select_weapon{1, 1, 1, 1}, def_sel_weapon{1, 1, 1, 1};
  Ref<Camera> camera_menu, camera_player, final_camera;
  Ref<GameObject> DisplayMultu;

  void PlayGame();
  void Settings();
  void Donate();
  void BackMenu();
  void QuitGame();
  void MultiPlayers();
  void Insta();
  void Goggle();
  void Language(int lang);
  void SelectGraphic(int gr);
  void SpeedViews(float NeedSpeed);
  void Renderdistance(float NeedDistance);
  void SelectLevel(int level);
  void SelectPistol(int pistol);
  void SelectAvtomat(int avtomat);
  void Start_now();

  void Start() override;

 private:
  void setFarClip(float distance);
  void markQuality(GameObject* chosen);
  void colourWeaponButtons(const char* prefix, const std::string* names, int count, int chosen);
  // The link of that name from the menu's link settings; empty when it has none.
  std::string link(const std::string& name);
};

}  // namespace outpost
