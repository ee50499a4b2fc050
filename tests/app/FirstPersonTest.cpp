// The first-person view model: what the renderer draws in its own depth range, and the screen
// rectangle that layout code keeps the buttons clear of.
#include <gtest/gtest.h>

#include <cmath>

#include "app/FirstPerson.h"
#include "app/SceneGather.h"
#include "engine/scene/SceneLoader.h"
#include "game/player/UIControl.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {
namespace {

std::unique_ptr<World> duel(int w, int h) {
  auto world = makeWorld(sourcePath("content"));
  world->setScreenSize(w, h);
  auto r = world->require<SceneLoader>().load(sourcePath("tests/e2e/fixtures/arena_duel.json"));
  EXPECT_TRUE(r.ok) << r.error;
  world->step(1.0f / 60);
  return world;
}

TEST(FirstPerson, OnlyWhatHangsBelowACameraIsTheViewModel) {
  auto w = duel(1280, 720);
  EXPECT_TRUE(app::isFirstPerson(*w->findPath("/Player/Camera/Main Camera/Pistol_1/View/Model")));
  EXPECT_FALSE(app::isFirstPerson(*w->findPath("/Player/Body")));
  EXPECT_FALSE(app::isFirstPerson(*w->findPath("/Monster_1/Model/Body")));
  app::RenderScene scene;
  app::gatherWorld(*w, scene);
  int viewModel = 0;
  for (const auto& m : scene.meshes) viewModel += m.firstPerson;
  EXPECT_GE(viewModel, 2);  // the active pistol's body and grip
  EXPECT_LT(viewModel, int(scene.meshes.size()) / 2);
}

// The gun in hand sits low on the right at every screen shape, and its rectangle follows it
// (it is where the gun is now, not a fixed box).
TEST(FirstPerson, TheWeaponsScreenRectangleIsWhereTheGunShows) {
  for (auto [width, height] : {std::pair{1280, 720}, {720, 1280}, {800, 600}, {1920, 1080}}) {
    auto w = duel(width, height);
    auto lowered = app::firstPersonScreenRect(*w);
    ASSERT_TRUE(lowered) << width << "x" << height;
    EXPECT_GT(lowered->x + lowered->w / 2, width / 2.0f) << width << "x" << height;
    EXPECT_LT(lowered->y, height / 2.0f) << width << "x" << height;
    EXPECT_GE(lowered->x, 0);
    EXPECT_LE(lowered->x + lowered->w, float(width));
    w->findPath("/UI")->getComponent<UIControl>()->READY("");
    for (int i = 0; i < 40; ++i) w->step(1.0f / 60);
    auto aimed = app::firstPersonScreenRect(*w);
    ASSERT_TRUE(aimed);
    const float moved = std::fabs(aimed->x - lowered->x) + std::fabs(aimed->y - lowered->y) +
                        std::fabs(aimed->w - lowered->w) + std::fabs(aimed->h - lowered->h);
    EXPECT_GT(moved, 10.0f) << "the rectangle follows the gun as it comes up to aim";
  }
}

}  // namespace
}  // namespace outpost::test
