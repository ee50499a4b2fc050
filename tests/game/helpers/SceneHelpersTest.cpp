// The scene helpers: the fog switch of the settings and the drifting water ripples.
#include <gtest/gtest.h>

#include "engine/present/Fog.h"
#include "engine/scene/SceneLoader.h"
#include "game/frontend/FogToggle.h"
#include "game/helpers/WaterScroll.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {
namespace {

const char* kFogScene = R"({"format": 1, "name": "fog", "objects": [
  {"name": "Haze", "components": [{"type": "Fog", "start": 5, "end": 50}]},
  {"name": "Switch", "components": [{"type": "FogToggle", "fog": "/Haze", "checkmark": "/Switch/Check"}],
   "children": [{"name": "Check"}]}]})";

TEST(FogSwitch, TurnsTheFogOffAndKeepsTheChoiceForTheNextStart) {
  auto w = makeWorld();
  ASSERT_TRUE(w->require<SceneLoader>().loadFromString(kFogScene, "fog.json").ok);
  w->step(1.0f / 60);
  Fog* fog = Fog::of(*w);
  ASSERT_NE(fog, nullptr);
  EXPECT_TRUE(fog->enabled());  // a store without the key: on
  EXPECT_TRUE(w->findPath("/Switch/Check")->activeSelf());
  w->invoke(*w->findPath("/Switch"), "FogToggle.Toggle", {});
  EXPECT_FALSE(fog->enabled());
  EXPECT_FALSE(w->findPath("/Switch/Check")->activeSelf());
  EXPECT_EQ(w->prefs().getInt("Fog_off"), 1);
  // The next load of the scene starts with the fog off.
  ASSERT_TRUE(w->require<SceneLoader>().loadFromString(kFogScene, "fog.json").ok);
  w->step(1.0f / 60);
  EXPECT_FALSE(Fog::of(*w)->enabled());
  w->invoke(*w->findPath("/Switch"), "FogToggle.Toggle", {});
  EXPECT_TRUE(Fog::of(*w)->enabled());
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

}  // namespace
}  // namespace outpost::test
