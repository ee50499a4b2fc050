#pragma once
// A small single-player level for the mission's behaviours: the hub "UI" with its mission
// text, the player (a capsule tagged "Player"), the laptop's trigger volume with `Mission`,
// the finale's helicopters and boss, the extraction volume with `Mission_end` and the final
// screen. The player walks by being placed: inside the laptop's volume at x = 0, inside the
// extraction volume at x = 20, outside both at x = 10.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Collider.h"
#include "engine/present/Animation.h"
#include "engine/ui/Graphic.h"
#include "game/mission/Final.h"
#include "game/mission/Mission.h"
#include "game/mission/Mission_end.h"
#include "game/mission/holicopter.h"
#include "game/player/UIControl.h"
#include "tests/support/TextTable.h"

namespace outpost::test {

inline std::string missionScene() {
  return R"({"format": 1, "name": "mission_fixture", "objects": [)" + languageObject() + R"(,
  {"name": "UI", "components": [{"type": "UIControl", "text_mission": "/UI/Mission"}],
   "children": [{"name": "Mission", "components": [{"type": "Text", "text": "scene text", "enabled": false}]}]},
  {"name": "Player", "tag": "Player", "position": [10, 1, 0],
   "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.8}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]},
  {"name": "John", "position": [30, 0, 30]}, {"name": "Mike", "position": [30, 0, 30]}, {"name": "Doni", "position": [30, 0, 30]},
  {"name": "Monsters"},
  {"name": "Computer_Laptop", "position": [0, 1, 0],
   "components": [{"type": "BoxCollider", "size": [3, 3, 3], "isTrigger": true},
                  {"type": "Mission", "Vertolet": "/Vertolet", "topholicopter": "/TopHelicopter", "boss": "/Boss"}]},
  {"name": "Vertolet", "active": false,
   "components": [{"type": "Animation", "clips": {"scene_2": {"length": 1, "keys": []}}}],
   "children": [{"name": "Start_Camera"}]},
  {"name": "TopHelicopter", "components": [{"type": "holicopter"}]},
  {"name": "Boss", "active": false},
  {"name": "Departing", "components": [{"type": "Animation", "clips": {"scene_end": {"length": 1, "keys": []}}}]},
  {"name": "Extraction", "position": [20, 1, 0],
   "components": [{"type": "BoxCollider", "size": [3, 3, 3], "isTrigger": true},
                  {"type": "Mission_end", "End_Camera": "/EndCamera", "End_UI": "/EndUI", "mission": "/Computer_Laptop",
                   "player": "/Player", "player_ui": "/UI", "enemy": "/Monsters", "holicopter": "/Departing", "top": null}]},
  {"name": "EndCamera", "active": false, "position": [0, 5, -10],
   "components": [{"type": "Camera"}, {"type": "Final", "Model": "/Departing", "Language": "/Language",
                   "text": "/EndUI/Story", "image": "/EndUI/Picture", "stats": "/EndUI/Stats"}]},
  {"name": "EndUI", "active": false, "children": [
    {"name": "Story", "components": [{"type": "Text", "text": "story"}]},
    {"name": "Picture", "active": false},
    {"name": "Stats", "components": [{"type": "Text", "text": "stats"}]}]}
  ]})";
}

class MissionLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    w = makeTextWorld();
    auto r = w->require<SceneLoader>().loadFromString(missionScene(), "mission_fixture.json");
    ASSERT_TRUE(r.ok) << r.error;
    mission = w->findPath("/Computer_Laptop")->getComponent<Mission>();
    hub = w->findPath("/UI")->getComponent<UIControl>();
    text = w->findPath("/UI/Mission")->getComponent<Text>();
    step();
  }
  void step(int n = 1, float dt = kDt) {
    for (int i = 0; i < n; ++i) w->step(dt);
  }
  void place(float x) {
    w->findPath("/Player")->transform().setPosition({x, 1, 0});
    step();
  }
  // Reports at the laptop with every generator restored, then walks away from it.
  void report() {
    hub->generate_complete = true;
    place(0);
    ASSERT_TRUE(mission->mission_complete);
  }
  // One frame of half a second that brings the dialogue clock to `t` exactly.
  void clockTo(float t) {
    mission->time = t - 0.5f;
    step(1, 0.5f);
  }
  std::string row(int r) const { return englishRows()[size_t(r)]; }
  bool active(const char* path) { return w->findPath(path)->activeSelf(); }

  static constexpr float kDt = 1.0f / 60;
  std::unique_ptr<World> w;
  Mission* mission = nullptr;
  UIControl* hub = nullptr;
  Text* text = nullptr;
};

}  // namespace outpost::test
