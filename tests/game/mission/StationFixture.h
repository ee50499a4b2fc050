#pragma once
// The arena's ground, player and hub with the four generator stations of the game's content
// and whatever objects a test adds; no monsters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/SceneLoader.h"
#include "game/mission/generate.h"
#include "game/movement/MoveController.h"
#include "game/movement/ViewController.h"
#include "game/player/UIControl.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {

class StationLevel : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  // `objects`: a JSON array body (without brackets) of extra scene objects; `includes`: further
  // files they need (templates).
  void load(const std::string& objects = "", uint64_t seed = 7, const std::vector<std::string>& includes = {}) {
    world = std::make_unique<World>(types ? *types : productTypes(), seed);
    EngineOptions o;
    o.contentRoot = sourcePath("content");
    installEngine(*world, o);
    const std::string json =
        R"({"format": 1, "name": "stations", "include": ["arena/level.json", "arena/player.json", "arena/ui.json",)"
        R"( "arena/generators.json", "templates/ammo.json")" + extraIncludes(includes) + R"(], "objects": [)" +
        objects + "]}";
    SceneResult r = world->require<SceneLoader>().loadFromString(json, "stations");
    ASSERT_TRUE(r.ok) << r.error;
    world->step(kDt);
  }

  static std::string extraIncludes(const std::vector<std::string>& includes) {
    std::string out;
    for (const auto& f : includes) out += ", \"" + f + "\"";
    return out;
  }

  GameObject& obj(const std::string& path) const {
    GameObject* o = world->findPath(path);
    if (!o) throw std::runtime_error("no " + path);
    return *o;
  }
  UIControl& hub() const { return *obj("/UI").getComponent<UIControl>(); }
  // Station 1..4.
  generate& station(int k) const {
    const std::string n = std::to_string(k);
    return *obj("/gerador2/Generate_" + n + "/0" + n).getComponent<generate>();
  }
  MoveController& walk() const { return *obj("/Player").getComponent<MoveController>(); }
  ViewController& look() const { return *obj("/Player").getComponent<ViewController>(); }
  bool active(const std::string& path) const { return obj(path).activeSelf(); }
  // Puts the player at the near side of station k's volume (inside it), or 10 m away from it.
  void placePlayer(int k, bool inside) {
    GameObject& s = obj("/gerador2/Generate_" + std::to_string(k));
    const Vec3 at = s.transform().transformPoint(Vec3{0.6f, 0.92f, inside ? -2.0f : -10.0f});
    obj("/Player").transform().setPosition(at);
  }
  void step(int n, float dt = kDt) { steps(*world, n, dt); }
  int logCount(const std::string& line) const {
    int n = 0;
    for (const auto& e : world->log().entries()) n += e.text == line;
    return n;
  }

  void TearDown() override {
    if (!world) return;
    for (const auto& e : world->log().entries())
      EXPECT_NE(e.level, LogLevel::Error) << "frame " << e.frame << ": " << e.text;
  }

  const TypeRegistry* types = nullptr;  // a registry with test doubles; outlives the world
  std::unique_ptr<World> world;
};

}  // namespace outpost::test
