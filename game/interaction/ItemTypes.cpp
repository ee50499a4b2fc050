/*
 * Registers the three item types as named fields, read through EnumField as names or numbers.
 */
#include "game/interaction/ItemTypes.h"

namespace outpost {

void ItemTypes::reflect(TypeBuilder<ItemTypes>& b) {
  b.field("itemType", &ItemTypes::itemType)
      .field("combineItem", &ItemTypes::combineItem)
      .field("resultItem", &ItemTypes::resultItem);
}

}  // namespace outpost
