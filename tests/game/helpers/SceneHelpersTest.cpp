// The scene helpers: the fog switch of the settings and the drifting water ripples.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/present/Camera.h"
#include "engine/present/Environment.h"
#include "engine/scene/SceneLoader.h"
#include "game/frontend/FogToggle.h"
#include "game/helpers/FreeCamera.h"
#include "game/helpers/WaterScroll.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {
namespace {

// Two light set-ups, each with its own sky and fog; the second is the night's, switched off.
const char* kFogScene = R"({"format": 1, "name": "fog", "objects": [
  {"name": "Dusk", "components": [{"type": "Environment", "fog": true}]},
  {"name": "Night", "active": false, "components": [{"type": "Environment", "fog": true}]},
  {"name": "Switch", "components": [{"type": "FogToggle", "checkmark": "/Switch/Check"}],
   "children": [{"name": "Check"}]}]})";

TEST(FogSwitch, TurnsEverySetUpsFogOffAndKeepsTheChoiceForTheNextStart) {
  auto w = makeWorld();
  ASSERT_TRUE(w->require<SceneLoader>().loadFromString(kFogScene, "fog.json").ok);
  w->step(1.0f / 60);
  auto fogOf = [&](const char* path) { return w->findPath(path)->getComponent<Environment>()->fog; };
  EXPECT_TRUE(fogOf("/Dusk"));  // a store without the key: the scene's own fog
  EXPECT_TRUE(w->findPath("/Switch/Check")->activeSelf());
  w->invoke(*w->findPath("/Switch"), "FogToggle.Toggle", {});
  EXPECT_FALSE(fogOf("/Dusk"));
  EXPECT_FALSE(fogOf("/Night"));  // the night keeps the choice when the level switches to it
  EXPECT_FALSE(w->findPath("/Switch/Check")->activeSelf());
  EXPECT_EQ(w->prefs().getInt("Fog_off"), 1);
  // The next load of the scene starts with the fog off.
  ASSERT_TRUE(w->require<SceneLoader>().loadFromString(kFogScene, "fog.json").ok);
  w->step(1.0f / 60);
  EXPECT_FALSE(fogOf("/Dusk"));
  EXPECT_FALSE(w->findPath("/Switch/Check")->activeSelf());
  w->invoke(*w->findPath("/Switch"), "FogToggle.Toggle", {});
  EXPECT_TRUE(fogOf("/Dusk"));
  EXPECT_TRUE(fogOf("/Night"));
  EXPECT_EQ(w->prefs().getInt("Fog_off"), 0);
}

TEST(WaterRipples, DriftAndWrapInsideTheSurface) {
  auto w = makeWorld();
  ASSERT_TRUE(w->require<SceneLoader>()
                  .loadFromString(R"({"format": 1, "name": "water", "objects": [
      {"name": "Pond", "position": [100, 0, 0], "components": [{"type": "WaterScroll", "speed": [2, -1], "size": [10, 6]}],
       "children": [{"name": "Ripple", "position": [3, 0, 0]}]}]})",
                                  "water.json")
                  .ok);
  Transform& ripple = w->findPath("/Pond/Ripple")->transform();
  w->step(0.5f);  // 1 m east, 0.5 m south
  EXPECT_NEAR(ripple.localPosition().x, 4, 1e-4);
  EXPECT_NEAR(ripple.localPosition().z, -0.5f, 1e-4);
  w->step(0.5f);  // x reaches 5: wrapped to the other edge
  EXPECT_NEAR(ripple.localPosition().x, -5, 1e-4);
  for (int i = 0; i < 20; ++i) w->step(0.5f);
  EXPECT_GE(ripple.localPosition().x, -5);
  EXPECT_LT(ripple.localPosition().x, 5);
  EXPECT_GE(ripple.localPosition().z, -3);
  EXPECT_LT(ripple.localPosition().z, 3);
  w->setTimeScale(0);  // frozen with the game
  const Vec3 held = ripple.localPosition();
  w->step(0.5f);
  EXPECT_EQ(ripple.localPosition(), held);
}

TEST(FreeCameraAid, TakesOverTheViewAndFliesWithTheMouseButtons) {
  auto w = makeWorld();
  ASSERT_TRUE(w->require<SceneLoader>()
                  .loadFromString(R"({"format": 1, "name": "free", "objects": [
      {"name": "Game", "position": [0, 2, -10], "components": [{"type": "Camera", "depth": 3}]},
      {"name": "Free", "components": [{"type": "Camera", "enabled": false}, {"type": "FreeCamera", "enabled": false, "moveSpeed": 10}]}]})",
                                  "free.json")
                  .ok);
  auto& input = w->require<InputSystem>();
  GameObject* free = w->findPath("/Free");
  w->step(0.1f);
  EXPECT_EQ(Camera::allCameras(*w).size(), 1u);  // off in play
  free->getComponent<FreeCamera>()->setEnabled(true);
  ASSERT_EQ(Camera::allCameras(*w).back(), free->getComponent<Camera>());  // drawn last, over the game's
  EXPECT_EQ(free->transform().position(), (Vec3{0, 2, -10}));                // from the game's view
  // The right button turns: 40 pixels right at 0.25 degrees a pixel is 10 degrees of yaw.
  input.setMouse({100, 100}, false, true);
  w->step(0.1f);
  input.setMouse({140, 100}, false, true);
  w->step(0.1f);
  EXPECT_NEAR(free->transform().eulerAngles().y, 10, 1e-3);
  // The left button flies forward at moveSpeed, in unscaled time (also while paused).
  w->setTimeScale(0);
  input.setMouse({140, 100}, true, false);
  const Vec3 before = free->transform().position();
  w->step(0.5f);
  EXPECT_NEAR((free->transform().position() - before).magnitude(), 5, 1e-3);
  EXPECT_GT(Vec3::dot(free->transform().position() - before, free->transform().forward()), 0);
  input.setMouse({140, 100}, true, true);  // both: back
  w->step(0.5f);
  EXPECT_NEAR((free->transform().position() - before).magnitude(), 0, 1e-3);
  free->getComponent<FreeCamera>()->setEnabled(false);
  EXPECT_EQ(Camera::allCameras(*w).size(), 1u);
}

}  // namespace
}  // namespace outpost::test
