/*
 * Builds a World around one player and the arena's inventory UI, and gives the tests raw pointers
 * into it together with helpers that open the panel, move a finger, look objects up and search the
 * log. The scene is loaded from the text below in SetUp, which looks up the panel, inventory,
 * journal and pointer and then runs one frame before the test body starts. Those pointers belong
 * to the current World, so they hold until reset() replaces it. The helpers that change something
 * end with a step, because their effects are checked after a frame has run.
 */
#pragma once
// A player whose camera stands at (0, 1.5, 0) looking along +z, with the arena's inventory
// panel and journal (content/arena/inventory_ui.json) and the resource templates of
// content/_ru ... content/_uk. Objects for the pointer are placed ahead of the camera.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "game/interaction/ActiveItem.h"
#include "game/interaction/InventoryControl.h"
#include "game/interaction/PointerController.h"
#include "game/interaction/RegistryContol.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {

// The camera's place is the sum of the chain: player (0, 0.9, -3) plus Camera (0, 0.6, 3) gives
// (0, 1.5, 0). The body therefore stands 3 units behind the view point, and a target's z is its
// distance from the camera.
inline constexpr const char* kInteractionScene = R"({
  "format": 1,
  "include": ["arena/inventory_ui.json"],
  "objects": [
    {"name": "Player", "tag": "Player", "position": [0, 0.9, -3],
     "components": [
       {"type": "CharacterController", "radius": 0.4, "height": 1.8},
       {"type": "PointerController", "distance": 6, "activeDistance": 3,
        "inventoryControl": "/InventoryCanvas/Inventory", "actionBtn": "/InventoryCanvas/ActionBtn"}],
     "children": [{"name": "Camera", "position": [0, 0.6, 3], "children": [
       {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "nearClipPlane": 0.05}]}]}]}
  ]
})";

class InteractionFixture : public ::testing::Test {
 protected:
  using Type = ItemTypes::InventoryItemType;
  // A power of two, so the step is exact in binary and 64 steps add up to one second without
  // rounding drift.
  static constexpr float kDt = 1.0f / 64;

  std::unique_ptr<World> w = makeWorld();
  InventoryControl* inv = nullptr;
  RegistryContol* journal = nullptr;
  PointerController* pointer = nullptr;
  GameObject* panel = nullptr;

  void SetUp() override {
    w->setScreenSize(1280, 720);
    const SceneResult r = w->require<SceneLoader>().loadFromString(kInteractionScene, "interaction.json");
    ASSERT_TRUE(r.ok) << r.error;
    panel = w->findPath("/InventoryCanvas/Inventory");
    inv = panel->getComponent<InventoryControl>();
    journal = w->findPath("/InventoryCanvas/Inventory/Registry")->getComponent<RegistryContol>();
    pointer = w->findPath("/Player")->getComponent<PointerController>();
    w->step(kDt);
  }

  // A fresh World and scene, for a table of cases in one test.
  void reset() {
    // Assigning the new World destroys the old one with its objects, so a pointer a test took
    // before this call must be fetched again. SetUp refills the fixture's own pointers.
    w = makeWorld();
    SetUp();
  }
  GameObject* at(const std::string& path) const {
    // The expectation records a failure but does not stop the test, so the caller still receives
    // the null.
    GameObject* o = w->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  void openPanel() {
    panel->setActive(true);
    inv->CheckInventory();
    w->step(kDt);
  }
  // The icon object of the i-th held item.
  GameObject* icon(size_t i) const { return inv->inventoryItems.at(i).itemObject->children().front(); }
  ActiveItem& activeItemOf(size_t i) const { return *icon(i)->getComponent<ActiveItem>(); }
  std::vector<Type> heldTypes() const {
    std::vector<Type> out;
    for (const auto& r : inv->inventoryItems) out.push_back(r.itemType);
    return out;
  }
  bool logged(const std::string& part) const {
    for (const auto& e : w->log().entries())
      if (e.text.find(part) != std::string::npos) return true;
    return false;
  }
  void touch(TouchPhase phase, Vec2 p) {
    // The same finger number is used for each phase, which makes Began, Moved and Ended one
    // continuous touch. The step after each phase gives the UI a frame to handle it before the
    // next one arrives.
    w->require<InputSystem>().setFinger(1, phase, p);
    w->step(kDt);
  }
};

}  // namespace outpost::test
