#pragma once
// ActiveItem: the icon of a held item (the item object's first child). Touching it selects
// the item, or in combine mode tries to combine the selected item with this one. Its buttons
// toggle combine mode and open and close the item's full view.
#include "engine/core/Core.h"

namespace outpost {

class InventoryControl;

class ActiveItem : public Behaviour {
  OUTPOST_COMPONENT(ActiveItem, Behaviour)
 public:
  Ref<GameObject> fullView, fullViewBtn, model, combineBtn;
  // Found when it starts: the panel tagged "Inventory" and its combine tip and error (the
  // first and second child of the panel's second child).
  Ref<GameObject> combineTip, combineError, inventory;
  Ref<InventoryControl> inventoryControl;

  void Start() override;
  void SetActiveItem();
  void CombineItems();
  void OpenFullView();
  void CloseFullView();

 private:
  InventoryControl& control();
};

}  // namespace outpost
