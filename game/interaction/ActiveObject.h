#pragma once
// ActiveObject: a usable world object (tag "ActiveObject") that needs an inventory item. Its
// first child is its item-needed label, its second its name label; its collider is on layer 8,
// the layer the pointer sees.
#include "engine/core/Core.h"
#include "game/interaction/ItemTypes.h"

namespace outpost {

class ActiveObject : public Behaviour {
  OUTPOST_COMPONENT(ActiveObject, Behaviour)
 public:
  enum class ActivationType { none, PlayAnimation, PlayParentAnimation, DestroyObject, HideObject, OpenDoor, Dashbord, end };

  ItemTypes::InventoryItemType itemForActivation = ItemTypes::InventoryItemType::none;
  ActivationType activationType = ActivationType::none;

  void Activation();
};

template <>
struct EnumNames<ActiveObject::ActivationType> {
  static constexpr const char* type = "ActivationType";
  static constexpr std::array<const char*, 8> names{"none",          "PlayAnimation", "PlayParentAnimation",
                                                    "DestroyObject", "HideObject",    "OpenDoor",
                                                    "Dashbord",      "end"};
};
template <>
struct FieldTraits<ActiveObject::ActivationType> : EnumField<ActiveObject::ActivationType> {};

}  // namespace outpost
