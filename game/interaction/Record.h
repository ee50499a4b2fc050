#pragma once
// Record: one journal entry, its header in the list and its description beside it.
#include "game/interaction/GameRecordField.h"
#include "game/interaction/RecordTypes.h"

namespace outpost {

struct Record {
  static constexpr const char* kTypeName = "Record";
  RecordTypes::RecordType recordType = RecordTypes::RecordType::Door_panel_train;
  Ref<GameObject> header;
  Ref<GameObject> description;
};

Json recordToJson(const Record& r);

}  // namespace outpost
