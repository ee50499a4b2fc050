#pragma once
// ItemTypes: on a takeable world object (tag "TakeObject"), the inventory item it becomes,
// the item it combines with and what that combination yields.
#include "engine/core/Core.h"
#include "game/interaction/EnumField.h"

namespace outpost {

class ItemTypes : public Behaviour {
  OUTPOST_COMPONENT(ItemTypes, Behaviour)
 public:
  enum class InventoryItemType {
    none,
    keyCasket,
    keyRoom,
    book,
    scroll,
    casket,
    train_key_101,
    train_key_102,
    train_key_103,
    train_key_104,
    train_key_105,
    train_key_106,
    key_school,
    chalk,
  };

  InventoryItemType itemType = InventoryItemType::keyCasket;
  InventoryItemType combineItem = InventoryItemType::none;
  InventoryItemType resultItem = InventoryItemType::none;
};

template <>
struct EnumNames<ItemTypes::InventoryItemType> {
  static constexpr const char* type = "InventoryItemType";
  static constexpr std::array<const char*, 14> names{
      "none",          "keyCasket",     "keyRoom",       "book",          "scroll",
      "casket",        "train_key_101", "train_key_102", "train_key_103", "train_key_104",
      "train_key_105", "train_key_106", "key_school",    "chalk"};
};
template <>
struct FieldTraits<ItemTypes::InventoryItemType> : EnumField<ItemTypes::InventoryItemType> {};

}  // namespace outpost
