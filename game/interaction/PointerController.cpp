#include "game/interaction/PointerController.h"

#include "engine/present/Camera.h"
#include "game/interaction/ActiveObject.h"
#include "game/interaction/InventoryControl.h"
#include "game/interaction/ItemTypes.h"
#include "game/player/Lookup.h"

namespace outpost {

namespace {
constexpr int kPointerMask = 1 << 8;
}

void PointerController::reflect(TypeBuilder<PointerController>& b) {
  b.field("distance", &PointerController::distance)
      .field("activeDistance", &PointerController::activeDistance)
      .field("inventoryControl", &PointerController::inventoryControl)
      .field("playerCamera", &PointerController::playerCamera)
      .field("hitObject", &PointerController::hitObject)
      .field("labelObject", &PointerController::labelObject)
      .field("labelObject_0", &PointerController::labelObject_0)
      .field("mayActiveObject", &PointerController::mayActiveObject)
      .field("actionBtn", &PointerController::actionBtn)
      .readOnly("hitDistance", [](const PointerController& p) { return p.hit.distance; });
  b.op("TakeOrActiveObject", &PointerController::TakeOrActiveObject);
}

void PointerController::Start() { playerCamera = Camera::main(world()); }

void PointerController::Update() {
  ray = playerCamera->viewportPointToRay({0.5f, 0.5f});
  if (physics(world()).raycast(ray.origin, ray.direction, hit, distance, kPointerMask)) {
    mayActiveObject = hit.distance < activeDistance;
    GameObject* o = hit.gameObject();
    hitObject = o;
    // Only an active object with both labels shows anything; any other hit leaves the labels
    // and the button as they were.
    if (o->children().size() < 2 || !o->compareTag("ActiveObject")) return;
    labelObject_0 = o->children()[0];
    labelObject = o->children()[1];
    labelShown_ = label0Shown_ = true;
    labelObject->setActive(true);
    actionBtn->setActive(true);
    return;
  }
  hitObject = nullptr;
  if (labelShown_) {
    if (labelObject) labelObject->setActive(false);
    labelObject = nullptr;
    labelShown_ = false;
    actionBtn->setActive(false);
  }
  if (label0Shown_) {
    if (labelObject_0) labelObject_0->setActive(false);
    labelObject_0 = nullptr;
    label0Shown_ = false;
    actionBtn->setActive(false);
  }
}

void PointerController::TakeOrActiveObject() {
  GameObject* o = hitObject.get();
  // Taken, hidden or gone since the ray last found it: a second press in the same frame must
  // not take the same object twice.
  if (!o || !o->activeInHierarchy()) return;
  if (o->compareTag("ActiveObject") && mayActiveObject) {
    auto& active = componentOn<ActiveObject>(o, "the active object");
    InventoryControl& inv = *inventoryControl;
    if (inv.IsContainItem(active.itemForActivation)) {
      inv.DeleteInventoryItem(active.itemForActivation);
      inv.UpdateInventory();
      active.Activation();
    } else if (o->name() != "key_class_room") {
      world().log().info("Net predmeta");
      if (!o->children().empty()) {
        labelObject = o->children()[0];
        labelShown_ = true;
        labelObject->setActive(true);
      }
    }
  } else if (o->compareTag("TakeObject")) {
    world().log().info("pitausya");
    auto& types = componentOn<ItemTypes>(o, "the takeable object");
    // An item the inventory refuses (every slot taken, no template) stays in the world.
    if (inventoryControl->AddInventoryItem(types.itemType, types.combineItem, types.resultItem)) o->setActive(false);
  }
}

}  // namespace outpost
