// The intro flight: the briefing lines and camera viewpoints by their strict bounds, the end
// that wakes the level, the second spawner by level, and the skip button.
#include "tests/game/frontend/MenuFixture.h"

#include "engine/present/Animation.h"

namespace outpost::test {
namespace {

class Intro : public Menu {
 protected:
  void beginIntro(int level) {
    w->prefs().setInt("Complite", 2);
    start();
    menu->PlayGame();
    menu->SelectLevel(level);
    menu->SelectPistol(0);
    menu->Start_now();
    intro = w->findPath("/MainCamera")->getComponent<LookCamera>();
  }
  // Runs the intro's clock to `t` in half-second frames.
  void clockTo(float t) {
    // The intro removes its camera when it ends.
    for (int i = 0; i < 400 && w->findPath("/MainCamera") && intro->time < t - 1e-4f; ++i) step(1, 0.5f);
  }
  std::string line() { return w->findPath("/UI_MENU/Text_Mission")->getComponent<Text>()->text; }
  Vec3 cameraAt() { return w->findPath("/MainCamera")->transform().position(); }
  LookCamera* intro = nullptr;
};

bool near(Vec3 a, Vec3 b) { return (a - b).magnitude() < 1e-3f; }

TEST_F(Intro, BriefingAndViewpointsByStrictBounds) {
  beginIntro(0);
  const Vec3 first{435.4f, 176.42f, -5}, second{-208, 86, 56};
  const auto rows = englishRows();
  struct Case { float t; int row; Vec3 at; };
  const Case cases[] = {
      {0.5f, 1, first},  {3.0f, 1, first},  {3.5f, 2, first},   {4.0f, 2, first},   {4.5f, 2, second},
      {6.0f, 2, second}, {6.5f, 3, second}, {9.5f, 4, second},  {10.0f, 4, second}, {12.5f, 5, second},
      {15.5f, 6, second}, {18.0f, 6, second},
  };
  for (const Case& c : cases) {
    clockTo(c.t);
    EXPECT_EQ(line(), rows[size_t(c.row)]) << "at " << c.t;
    EXPECT_TRUE(near(cameraAt(), c.at)) << "at " << c.t;
    EXPECT_TRUE(active("/UI_MENU/Text_Mission")) << "at " << c.t;
  }
  // From 10 s the camera stays where it is; it keeps looking at the helicopter.
  w->findPath("/MainCamera")->transform().setPosition({1, 2, 3});
  clockTo(18.5f);
  EXPECT_FALSE(active("/UI_MENU/Text_Mission"));
  EXPECT_TRUE(near(cameraAt(), {1, 2, 3}));
  Vec3 to = (w->findPath("/Helicopter")->transform().position() - cameraAt()).normalized();
  EXPECT_NEAR(Vec3::dot(w->findPath("/MainCamera")->transform().forward(), to), 1, 1e-4);
  clockTo(20.0f);
  EXPECT_FALSE(active("/Player"));  // not yet: the end needs more than 20 s
}

TEST_F(Intro, TheEndWakesTheLevelAndTheSecondSpawnerByLevel) {
  for (int level : {0, 1}) {
    beginIntro(level);
    clockTo(20.5f);
    for (const char* on : {"/Player", "/John", "/Mike", "/Doni", "/Spawner_1"}) EXPECT_TRUE(active(on)) << on;
    EXPECT_EQ(active("/Spawner_2"), level >= 1) << level;
    EXPECT_TRUE(hub->start_game_now);
    EXPECT_EQ(w->findPath("/Helicopter")->getComponent<Animation>()->currentClip(), "scene_end");
    EXPECT_EQ(w->findPath("/MainCamera"), nullptr);  // the intro's camera is gone
  }
}

TEST_F(Intro, SkipEndsItInTheNextFrame) {
  beginIntro(0);
  clockTo(2);
  w->invoke(*w->findPath("/MainCamera"), "LookCamera.Skip", {});
  EXPECT_FALSE(active("/UI_MENU/Text_Mission"));
  EXPECT_FALSE(active("/UI_MENU/Skip"));
  EXPECT_FLOAT_EQ(intro->time, 20);
  EXPECT_FALSE(active("/Player"));
  step();
  for (const char* on : {"/Player", "/John", "/Mike", "/Doni", "/Spawner_1"}) EXPECT_TRUE(active(on)) << on;
  EXPECT_FALSE(active("/Spawner_2"));
}

}  // namespace
}  // namespace outpost::test
