#pragma once
// InventoryControl: the inventory panel (tagged "Inventory"). Two pages, the item page and
// the journal page, switched by two tab buttons; held items show as icons in fixed slots.
// Panel layout: first child the item parent, second the combine tip and combine error, third
// the journal page. The panel's own image is enabled exactly while the item page is shown.
//
// Item objects come from the resource store: "<suffix>/<type><suffix>" ("_ru/keyCasket_ru").
// An item object's first child is its icon (with ActiveItem); its second, third and, where
// present, fourth children are the details shown while it is selected.
//
// Made safe where the design leaves it open (docs/INTERACTION.md):
// - every slot taken: the item is not added (AddInventoryItem gives false, the log says so);
// - a missing template: not added, the store logs why, AddInventoryItem gives false;
// - CheckInventory with now_active_item past either end selects the nearest held item;
// - removing a record destroys that record's own object, never its same-named twin;
// - a selected record whose object is gone: its details are skipped, nothing fails.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/interaction/InventoryItems.h"

namespace outpost {

class Image;

class InventoryControl : public Behaviour {
  OUTPOST_COMPONENT(InventoryControl, Behaviour)
 public:
  using ItemType = ItemTypes::InventoryItemType;

  int now_active_item = 0;
  Ref<Transform> itemParent;
  List<Ref<Transform>> iconPositions;
  Ref<GameObject> activeGlow;
  Ref<GameObject> registryPage;
  Ref<GameObject> helpTips;
  Ref<GameObject> inventoryBtn, registryBtn;
  Ref<GameObject> closeBtn;
  std::string lang = "ru";
  std::vector<InventoryItems> inventoryItems;
  std::optional<InventoryItems> activeItem;
  bool pickedItem = false;

  // True when the item was added: false when every slot is taken or its template is missing.
  bool AddInventoryItem(ItemType _itemType, ItemType _combineType, ItemType _resultType);
  void UpdateInventory();
  void DeleteInventoryItem(const InventoryItems& _deleteItem);
  void DeleteInventoryItem(ItemType _itemType);
  bool IsContainItem(ItemType _itemType) const;
  void SetActiveItem(const InventoryItems& item);
  void SetActiveItem(GameObject* itemObject);
  void SetActiveItem(ItemType itemType);
  void off_item();
  InventoryItems GetItemByObject(GameObject* _itemObject) const;
  void CheckInventory();
  void ChangePage();
  void AllItemsEnable(bool enable);

  bool itemPageShown() const;

 private:
  Image& panelImage() const;
  GameObject* childOfPanel(int i, const char* what) const;
  void showDetails(const InventoryItems& item, bool on);
  void moveGlowTo(const InventoryItems& item);
  void placeIcon(const InventoryItems& item, size_t slot);
  uint64_t nextId_ = 0;
};

}  // namespace outpost
