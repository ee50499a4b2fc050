#pragma once
// The monster fixture's level with the squad: the game's squad-mate template, the formation
// follower "AIP" and the shot templates the mates' guns leave behind.
#include <algorithm>

#include "engine/physics/CharacterController.h"
#include "engine/present/Animation.h"
#include "engine/present/AudioSource.h"
#include "game/player/Weapon.h"
#include "game/squad/AIMain.h"
#include "game/squad/AIPos.h"
#include "tests/game/monsters/MonsterFixture.h"

namespace outpost::test {

class SquadLevel : public MonsterLevel {
 protected:
  void SetUp() override {
    extraIncludes = {sourcePath("content/templates/squad.json"), sourcePath("tests/game/squad/fixtures/squad_level.json")};
  }

  // A squad mate from the game's template at `z` on the z axis, looking along +z.
  static std::string mateAt(const std::string& name, float z, const std::string& brain = "") {
    return R"({"template": "SquadMate", "name": ")" + name + R"(", "position": [0, 0, )" + std::to_string(z) +
           R"(], "components": [{"type": "AIMain")" + (brain.empty() ? "" : ", " + brain) + "}]}";
  }
  // A monster whose near face of the body zone lies `range` units ahead of a mate's eyes at the
  // origin (eyes 0.3 ahead of him, the body zone 0.2 deep), standing still with its back to him.
  static std::string monsterAhead(const std::string& name, float range, float health = 100) {
    return R"({"template": "Monster", "name": ")" + name + R"(", "position": [0, 0, )" + std::to_string(range + 0.5f) +
           R"(], "components": [{"type": "Monster", "speed_monster": 0}, {"type": "HeathController", "health": )" +
           std::to_string(health) + "}]}";
  }

  AIMain& mate(const std::string& name) const { return *obj("/" + name).getComponent<AIMain>(); }
  Weapon& gun(const std::string& name) const { return *obj("/" + name + "/Gun").getComponent<Weapon>(); }
  // Holds the mate where he stands: every formation point is himself.
  void pin(const std::string& name) {
    AIMain& m = mate(name);
    for (Ref<GameObject>* p : {&m.player, &m.AIPos_0, &m.AIPos_1, &m.AIPos_2, &m.AIPos_3, &m.AIPos_4, &m.AIPos_5})
      *p = &obj("/" + name);
  }
  // Whether the object's state machine was asked for `s` since the load.
  bool playedState(const std::string& path, const std::string& s) const {
    auto all = obj(path).getComponent<Animator>()->played();
    return std::find(all.begin(), all.end(), s) != all.end();
  }
  // A gun ready to fire at once (a gun's rate timer starts empty).
  void readyGun(const std::string& name) { gun(name).fireTimer = gun(name).fireRate; }
};

}  // namespace outpost::test
