/*
 * Keeps the held items as an ordered list whose index is also the icon slot, and shows one of them
 * as selected. Adding creates the item's UI object and places its icon; deleting destroys the
 * object and closes up the list, but icons move only when UpdateInventory runs. The selection is a
 * copy of a record, matched by id, so it does not follow changes in the list. Whether the item
 * page or the journal is showing is stored nowhere but in the panel image's enabled flag.
 */
#include "game/interaction/InventoryControl.h"

#include <algorithm>

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/interaction/Language.h"
#include "game/player/Lookup.h"

namespace outpost {

namespace {
using Type = ItemTypes::InventoryItemType;
// Refuses a number outside the enumeration with a FieldError before it reaches the inventory.
Type typeArg(int v) { return enumFromInt<Type>(v); }

// Null when the item's object is gone or has no children, so callers test the result.
GameObject* iconOf(const InventoryItems& item) {
  GameObject* o = item.itemObject.get();
  return o && !o->children().empty() ? o->children().front() : nullptr;
}

void setInteractable(const Ref<GameObject>& o, bool on, const char* what) {
  componentOn<Button>(o, what).interactable = on;
}
}  // namespace

// The id is not printed; two items of one type differ here by itemObject.
Json recordToJson(const InventoryItems& r) {
  return Json{{"itemName", r.itemName},
              {"itemObject", referenceToJson(r.itemObject.get())},
              {"itemType", enumName(r.itemType)},
              {"combineType", enumName(r.combineType)},
              {"resultType", enumName(r.resultType)}};
}

void InventoryControl::reflect(TypeBuilder<InventoryControl>& b) {
  // The list and the selection are read-only because each record must match an object and an id
  // that AddInventoryItem made.
  b.field("now_active_item", &InventoryControl::now_active_item)
      .field("itemParent", &InventoryControl::itemParent)
      .field("iconPositions", &InventoryControl::iconPositions)
      .field("activeGlow", &InventoryControl::activeGlow)
      .field("registryPage", &InventoryControl::registryPage)
      .field("helpTips", &InventoryControl::helpTips)
      .field("inventoryBtn", &InventoryControl::inventoryBtn)
      .field("registryBtn", &InventoryControl::registryBtn)
      .field("closeBtn", &InventoryControl::closeBtn)
      .field("lang", &InventoryControl::lang)
      .field("pickedItem", &InventoryControl::pickedItem)
      .readOnly("inventoryItems", [](const InventoryControl& c) { return c.inventoryItems; })
      .readOnly("activeItem", [](const InventoryControl& c) { return c.activeItem; });
  // Item types arrive as numbers here: 1 is keyCasket. The overloads taking a record or an object
  // are not offered.
  b.op("AddInventoryItem",
       [](InventoryControl& c, int t, int ct, int rt) { return c.AddInventoryItem(typeArg(t), typeArg(ct), typeArg(rt)); })
      .op("UpdateInventory", &InventoryControl::UpdateInventory)
      .op("DeleteInventoryItem", [](InventoryControl& c, int t) { c.DeleteInventoryItem(typeArg(t)); })
      .op("IsContainItem", [](InventoryControl& c, int t) { return c.IsContainItem(typeArg(t)); })
      .op("SetActiveItem", [](InventoryControl& c, int t) { c.SetActiveItem(typeArg(t)); })
      .op("off_item", &InventoryControl::off_item)
      .op("CheckInventory", &InventoryControl::CheckInventory)
      .op("ChangePage", &InventoryControl::ChangePage)
      .op("AllItemsEnable", &InventoryControl::AllItemsEnable);
}

Image& InventoryControl::panelImage() const { return componentOn<Image>(&gameObject(), "the inventory panel"); }

GameObject* InventoryControl::childOfPanel(int i, const char* what) const {
  const auto& ch = gameObject().children();
  if (static_cast<int>(ch.size()) <= i) throw MissingReference(gameObject().path() + " has no " + what);
  return ch[static_cast<size_t>(i)];
}

bool InventoryControl::itemPageShown() const { return panelImage().enabled(); }

// The slot must be below iconPositions.size(); both callers make sure of that.
void InventoryControl::placeIcon(const InventoryItems& item, size_t slot) {
  if (GameObject* icon = iconOf(item)) icon->transform().setPosition(laidOutPosition(*iconPositions[slot]));
}

bool InventoryControl::AddInventoryItem(ItemType _itemType, ItemType _combineType, ItemType _resultType) {
  // The suffix found is kept in lang, so it serves as the fallback on the next call.
  lang = languageSuffix(world(), lang);
  const std::string name = std::string(enumName(_itemType)) + lang;
  world().log().info(name);
  // Checked before the template is instantiated, so a refused item leaves no stray object behind.
  if (inventoryItems.size() >= iconPositions.size()) {
    world().log().warning("inventory full (" + std::to_string(iconPositions.size()) + " slots): " + name +
                          " not added");
    return false;
  }
  GameObject* instance = instantiateResource(world(), lang + "/" + name, *itemParent, name);
  if (!instance) return false;
  // The counter is raised first, so ids start at 1 and 0 stays reserved for the empty record. Ids
  // are not reused after a removal.
  InventoryItems item{name, instance, _itemType, _combineType, _resultType, ++nextId_};
  inventoryItems.push_back(item);
  placeIcon(item, inventoryItems.size() - 1);
  return true;
}

// Puts each icon at the slot of its list index. After index 1 is deleted, the item formerly at 2
// moves to slot 1.
void InventoryControl::UpdateInventory() {
  for (size_t i = 0; i < inventoryItems.size() && i < iconPositions.size(); ++i) placeIcon(inventoryItems[i], i);
}

// Leaves activeItem and the remaining icons as they are; the caller selects anew and calls
// UpdateInventory.
void InventoryControl::DeleteInventoryItem(const InventoryItems& _deleteItem) {
  auto it = std::find_if(inventoryItems.begin(), inventoryItems.end(),
                         [&](const InventoryItems& r) { return r.sameAs(_deleteItem); });
  if (it == inventoryItems.end()) return;
  // The record's own object: a twin of the same type carries the same name.
  world().destroy(it->itemObject.get());
  inventoryItems.erase(it);
}

void InventoryControl::DeleteInventoryItem(ItemType _itemType) {
  for (const auto& r : inventoryItems)
    if (r.itemType == _itemType) {
      // Passes a copy, since the erase would otherwise change the record being referred to. The
      // loop must end here too, because the erase invalidates its iterators.
      DeleteInventoryItem(InventoryItems(r));
      return;
    }
}

bool InventoryControl::IsContainItem(ItemType _itemType) const {
  return std::any_of(inventoryItems.begin(), inventoryItems.end(),
                     [&](const InventoryItems& r) { return r.itemType == _itemType; });
}

void InventoryControl::showDetails(const InventoryItems& item, bool on) {
  GameObject* o = item.itemObject.get();
  if (!o) return;  // removed since it was selected: nothing left to show or hide
  const auto& ch = o->children();
  // Child 0 is the icon and stays visible; children 1 to 3 are switched, as far as they exist.
  for (size_t i = 1; i < ch.size() && i <= 3; ++i) ch[i]->setActive(on);
}

void InventoryControl::moveGlowTo(const InventoryItems& item) {
  if (GameObject* icon = iconOf(item)) activeGlow->transform().setPosition(laidOutPosition(icon->transform()));
}

// Selecting the same record again changes nothing. Otherwise the old details are hidden before the
// new ones are shown.
void InventoryControl::SetActiveItem(const InventoryItems& item) {
  if (activeItem && activeItem->sameAs(item)) return;
  if (activeItem) showDetails(*activeItem, false);
  activeItem = item;
  showDetails(item, true);
  // Also on the first selection, so that the highlight never marks an item not selected.
  moveGlowTo(item);
}

// An object that belongs to no held item, or null, leaves the selection unchanged.
void InventoryControl::SetActiveItem(GameObject* itemObject) {
  for (size_t i = 0; i < inventoryItems.size(); ++i)
    if (itemObject && inventoryItems[i].itemObject.get() == itemObject) {
      // Remembered so that CheckInventory can select the same index again.
      now_active_item = static_cast<int>(i);
      SetActiveItem(InventoryItems(inventoryItems[i]));
      return;
    }
}

// Picks the first held item of the type. It neither hides the earlier selection's details nor
// changes now_active_item; after a combination the earlier item has already been deleted.
void InventoryControl::SetActiveItem(ItemType itemType) {
  for (const auto& r : inventoryItems)
    if (r.itemType == itemType) {
      activeItem = r;
      showDetails(r, true);
      moveGlowTo(r);
      return;
    }
}

// Clears only the record, not the details or the glow. The same item can then be selected afresh,
// as there is no record left to match it.
void InventoryControl::off_item() { activeItem.reset(); }

InventoryItems InventoryControl::GetItemByObject(GameObject* _itemObject) const {
  for (const auto& r : inventoryItems)
    if (_itemObject && r.itemObject.get() == _itemObject) return r;
  // Id 0 marks no match, and sameAs is false for it even against another empty record.
  return InventoryItems{};
}

void InventoryControl::CheckInventory() {
  for (const auto& r : inventoryItems)
    world().log().info(r.itemName + " " + referenceToJson(r.itemObject.get()).dump() + " " + enumName(r.itemType) +
                       " " + enumName(r.combineType) + " " + enumName(r.resultType));
  // The emptiness test also guards the clamp, whose upper bound would be -1 for an empty list.
  // With 3 items left, index 4 becomes 2.
  if (!inventoryItems.empty() && itemPageShown()) {
    // Removals do not move the index; past the end it selects the last item held.
    now_active_item = std::clamp(now_active_item, 0, static_cast<int>(inventoryItems.size()) - 1);
    SetActiveItem(InventoryItems(inventoryItems[static_cast<size_t>(now_active_item)]));
    activeGlow->setActive(true);
  } else {
    activeGlow->setActive(false);
  }
}

void InventoryControl::ChangePage() {
  // Read once before anything changes, because the next line flips the very flag it comes from.
  const bool toJournal = itemPageShown();
  panelImage().setEnabled(!toJournal);
  childOfPanel(0, "item parent (first child)")->setActive(!toJournal);
  registryPage->setActive(toJournal);
  helpTips->setActive(!toJournal);
  // With nothing held there is no icon for the glow to mark.
  activeGlow->setActive(!toJournal && !inventoryItems.empty());
  // Only the tab of the other page can be pressed, so each press really switches.
  setInteractable(inventoryBtn, toJournal, "inventoryBtn");
  setInteractable(registryBtn, !toJournal, "registryBtn");
}

// Icons stay visible; only their response to the pointer changes, along with the glow's
// visibility.
void InventoryControl::AllItemsEnable(bool enable) {
  for (const auto& r : inventoryItems)
    if (GameObject* icon = iconOf(r))
      if (auto* img = icon->getComponent<Image>()) img->raycastTarget = enable;
  activeGlow->setActive(enable);
}

}  // namespace outpost
