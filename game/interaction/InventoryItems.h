#pragma once
// InventoryItems: one held item of the inventory. The record is a value; `id` tells two
// records of the same item type apart (the list may hold two keys of one kind), so that
// selecting, combining and removing always act on the record meant.
#include <optional>
#include <string>

#include "game/interaction/GameRecordField.h"
#include "game/interaction/ItemTypes.h"

namespace outpost {

struct InventoryItems {
  static constexpr const char* kTypeName = "InventoryItems";
  using Type = ItemTypes::InventoryItemType;
  std::string itemName;    // the type's name and the language suffix: "keyCasket_ru"
  Ref<GameObject> itemObject;  // the item's UI object, made from its template
  Type itemType = Type::none;
  Type combineType = Type::none;
  Type resultType = Type::none;
  uint64_t id = 0;  // 0: the empty record GetItemByObject gives when nothing matches

  bool sameAs(const InventoryItems& o) const { return id != 0 && id == o.id; }
};

Json recordToJson(const InventoryItems& r);

}  // namespace outpost
