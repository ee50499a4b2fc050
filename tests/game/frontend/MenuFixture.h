#pragma once
// The front end of a small scene 0 of our own (fixtures/content/menu.json): the menu's panels,
// buttons and sliders, the cameras, the two spawners, the suns, the fence, the hub and the
// player's weapons, the intro's camera and helicopter.
#include <gtest/gtest.h>

#include "engine/present/Camera.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/LookCamera.h"
#include "game/frontend/MainMenu.h"
#include "game/monsters/EnemuCreate.h"
#include "game/player/UIControl.h"
#include "tests/support/TextTable.h"

namespace outpost::test {

class Menu : public ::testing::Test {
 protected:
  static std::string content() { return sourcePath("tests/game/frontend/fixtures/content"); }
  void SetUp() override { w = makeTextWorld(content()); }
  // Loads the scene over the preferences set so far and runs its first frame.
  void start() {
    auto r = w->require<SceneLoader>().load("0");
    ASSERT_TRUE(r.ok) << r.error;
    w->step(kDt);
    menu = w->findPath("/UI_MENU")->getComponent<MainMenu>();
    hub = w->findPath("/UI")->getComponent<UIControl>();
  }
  bool active(const char* path) { return w->findPath(path)->activeSelf(); }
  Color colourOf(const std::string& path) { return w->findPath(path)->getComponent<Image>()->color; }
  EnemuCreate& spawner(int i) { return *w->findPath(i == 1 ? "/Spawner_1" : "/Spawner_2")->getComponent<EnemuCreate>(); }
  float farClip(const char* path) { return w->findPath(path)->getComponent<Camera>()->farClipPlane; }
  void step(int n = 1, float dt = kDt) {
    for (int i = 0; i < n; ++i) w->step(dt);
  }

  static constexpr float kDt = 1.0f / 60;
  std::unique_ptr<World> w;
  MainMenu* menu = nullptr;
  UIControl* hub = nullptr;
};


}  // namespace outpost::test
