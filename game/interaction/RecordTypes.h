/*
 * Defines the journal's record kinds as an enum and ties each to its text name, with the traits
 * that let such a value be a reflected field.
 */
#pragma once
// RecordTypes: the journal's record kinds; the behaviour only names one.
#include "engine/core/Core.h"
#include "game/interaction/EnumField.h"

namespace outpost {

class RecordTypes : public Behaviour {
  OUTPOST_COMPONENT(RecordTypes, Behaviour)
 public:
  enum class RecordType { Door_panel_train, train_shatulka, train_labitint, train_telephone, train_tumba };
  RecordType recordType = RecordType::Door_panel_train;
};

template <>
struct EnumNames<RecordTypes::RecordType> {
  static constexpr const char* type = "RecordType";
  // Same order as the enumerators: train_labitint has value 2 and stands at names[2], so a new
  // kind goes at the same position in both.
  static constexpr std::array<const char*, 5> names{"Door_panel_train", "train_shatulka", "train_labitint",
                                                    "train_telephone", "train_tumba"};
};
template <>
struct FieldTraits<RecordTypes::RecordType> : EnumField<RecordTypes::RecordType> {};

}  // namespace outpost
