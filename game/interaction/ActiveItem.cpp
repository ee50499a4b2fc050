/*
 * Turns touches on an item's icon into calls on the shared InventoryControl, which owns the item
 * list, the selection and the combine flag pickedItem. Because that flag lives on the panel,
 * combine mode switched on from one item governs the next touch on another. The methods reach the
 * panel through control(), which looks it up on first need.
 */
#include "game/interaction/ActiveItem.h"

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/interaction/InventoryControl.h"
#include "game/player/Lookup.h"

namespace outpost {

namespace {
using Type = ItemTypes::InventoryItemType;

void setInteractable(const Ref<GameObject>& o, bool on, const char* what) {
  componentOn<Button>(o, what).interactable = on;
}
}  // namespace

void ActiveItem::reflect(TypeBuilder<ActiveItem>& b) {
  b.field("fullView", &ActiveItem::fullView)
      .field("fullViewBtn", &ActiveItem::fullViewBtn)
      .field("model", &ActiveItem::model)
      .field("combineBtn", &ActiveItem::combineBtn)
      .field("combineTip", &ActiveItem::combineTip)
      .field("combineError", &ActiveItem::combineError)
      .field("inventory", &ActiveItem::inventory)
      .field("inventoryControl", &ActiveItem::inventoryControl);
  b.op("SetActiveItem", &ActiveItem::SetActiveItem)
      .op("CombineItems", &ActiveItem::CombineItems)
      .op("OpenFullView", &ActiveItem::OpenFullView)
      .op("CloseFullView", &ActiveItem::CloseFullView);
}

// May run twice, early through control() and again as the normal start, so it only looks things
// up.
void ActiveItem::Start() {
  inventory = world().findWithTag("Inventory");
  // An icon always stands below its panel: the panel above serves when none is tagged.
  if (!inventory)
    if (auto* above = gameObject().getComponentInParent<InventoryControl>()) inventory = &above->gameObject();
  inventoryControl = &componentOn<InventoryControl>(inventory, "the object tagged Inventory");
  const auto& panel = inventory->children();
  if (panel.size() > 1 && panel[1]->children().size() > 1) {
    combineTip = panel[1]->children()[0];
    combineError = panel[1]->children()[1];
  }
}

InventoryControl& ActiveItem::control() {
  // An icon touched (or called) in the frame it was made has not started yet.
  if (!inventoryControl) Start();
  return *inventoryControl;
}

// Outside combine mode this selects the item. In combine mode it treats the touched item as the
// second one: if the selected item's combineType is casket, touching a casket replaces both with
// the selected item's resultType.
void ActiveItem::SetActiveItem() {
  InventoryControl& inv = control();
  GameObject* itemObject = gameObject().parent();
  if (inv.pickedItem) {
    InventoryItems second = inv.GetItemByObject(itemObject);
    // Order matters: the item selected first must name the touched one; the touched item's
    // own combineType is not consulted.
    const bool combines = inv.activeItem && second.id != 0 && !inv.activeItem->sameAs(second) &&
                          inv.activeItem->combineType != Type::none &&
                          inv.activeItem->combineType == second.itemType;
    if (combines) {
      // A copy, because selecting the result below overwrites inv.activeItem.
      const InventoryItems first = *inv.activeItem;
      const Type result = first.resultType;
      // pickedItem is true here, so this toggle ends combine mode and unlocks the buttons.
      CombineItems();
      // Both ingredients go before the result is added, which frees slots for it: a full panel of
      // 5 drops to 3, then holds 4.
      inv.DeleteInventoryItem(first);
      inv.DeleteInventoryItem(second);
      inv.AddInventoryItem(result, Type::none, Type::none);
      inv.SetActiveItem(result);
      // Closes the gaps the two removed items left among the icons.
      inv.UpdateInventory();
    } else {
      // Combine mode stays on, so another item can be tried. Touching the selected item itself
      // also ends up here.
      combineTip->setActive(false);
      combineError->setActive(true);
    }
    return;
  }
  inv.SetActiveItem(itemObject);
  // Last among its siblings: drawn on top of the other items' details.
  if (itemObject) itemObject->transform().setAsLastSibling();
}

// Toggles combine mode, for the button and for SetActiveItem after a successful combination.
void ActiveItem::CombineItems() {
  InventoryControl& inv = control();
  inv.pickedItem = !inv.pickedItem;
  const bool on = inv.pickedItem;
  if (!combineBtn->children().empty())
    componentOn<Text>(combineBtn->children().front(), "the combine button's caption").text =
        on ? "Отменить" : "Комбинировать";
  combineTip->setActive(on);
  combineError->setActive(false);
  // The close button and the journal tab are locked for as long as combine mode lasts.
  setInteractable(inv.closeBtn, !on, "closeBtn");
  setInteractable(inv.registryBtn, !on, "registryBtn");
}

void ActiveItem::OpenFullView() {
  InventoryControl& inv = control();
  setInteractable(inv.closeBtn, false, "closeBtn");
  setInteractable(fullViewBtn, false, "fullViewBtn");
  setInteractable(inv.registryBtn, false, "registryBtn");
  model->setActive(false);
  // Stops the icons from catching the pointer and hides the glow while the full view is open.
  inv.AllItemsEnable(false);
  fullView->setActive(true);
}

void ActiveItem::CloseFullView() {
  InventoryControl& inv = control();
  setInteractable(inv.closeBtn, true, "closeBtn");
  setInteractable(fullViewBtn, true, "fullViewBtn");
  setInteractable(inv.registryBtn, true, "registryBtn");
  model->setActive(true);
  inv.AllItemsEnable(true);
  fullView->setActive(false);
}

}  // namespace outpost
