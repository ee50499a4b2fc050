#pragma once
// A small level for the monster tests: the hub and the player of hub.json, the monster
// template of the game's content, and whatever objects a test adds. The fixture folder is
// the content root, so that a restart loads its level.json as scene 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "engine/present/Animator.h"
#include "engine/scene/SceneLoader.h"
#include "game/monsters/EnemuCreate.h"
#include "game/monsters/Monster.h"
#include "game/monsters/MonsterAttack.h"
#include "game/movement/MoveController.h"
#include "game/movement/ViewController.h"
#include "game/player/HeathController.h"
#include "game/player/UIControl.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {

class MonsterLevel : public ::testing::Test {
 protected:
  // Loads hub.json, the monster template and `objects` (a JSON array body, without brackets).
  void load(const std::string& objects = "", uint64_t seed = 7) {
    if (types) {
      world = std::make_unique<World>(*types, seed);
      EngineOptions o;
      o.contentRoot = sourcePath("tests/game/monsters/fixtures");
      installEngine(*world, o);
    } else {
      world = makeWorld(sourcePath("tests/game/monsters/fixtures"), seed);
    }
    std::string includes = R"("hub.json", ")" + sourcePath("content/templates/monster.json") + R"(")";
    for (const std::string& f : extraIncludes) includes += R"(, ")" + f + R"(")";
    std::string json = R"({"format": 1, "name": "fixture", "include": [)" + includes + R"(], "objects": [)" + objects + "]}";
    SceneResult r = world->require<SceneLoader>().loadFromString(json, "fixture");
    ASSERT_TRUE(r.ok) << r.error;
  }

  // A monster copied from the template, standing at `at` and looking along +z.
  static std::string monsterAt(const std::string& name, Vec3 at) {
    return R"({"template": "Monster", "name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + "," +
           std::to_string(at.y) + "," + std::to_string(at.z) + "]}";
  }

  GameObject& obj(const std::string& path) const {
    GameObject* o = world->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) throw std::runtime_error("no " + path);
    return *o;
  }
  UIControl& hub() const { return *obj("/UI").getComponent<UIControl>(); }
  Monster& brain(const std::string& name) const { return *obj("/" + name).getComponent<Monster>(); }
  MonsterAttack& attack(const std::string& name) const { return *obj("/" + name).getComponent<MonsterAttack>(); }
  std::string state(const std::string& path) const { return obj(path).getComponent<Animator>()->state(); }
  int logCount(const std::string& line) const {
    int n = 0;
    for (const auto& e : world->log().entries()) n += e.text == line;
    return n;
  }
  void step(int n, float dt) { steps(*world, n, dt); }

  // A hook that threw (an empty reference in the fixture or in the code) is a failure here.
  void TearDown() override {
    if (!world) return;
    for (const auto& e : world->log().entries())
      EXPECT_NE(e.level, LogLevel::Error) << "frame " << e.frame << ": " << e.text;
  }

  // Further scene files the next load includes (absolute, or relative to the fixture folder).
  std::vector<std::string> extraIncludes;
  // The type registry of the next load, when a test needs types the product lacks; it must
  // outlive the world.
  const TypeRegistry* types = nullptr;
  std::unique_ptr<World> world;
};

}  // namespace outpost::test
