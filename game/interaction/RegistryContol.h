#pragma once
// RegistryContol: the journal page (the inventory panel's third child). Records stack as
// headers in the list area, newest last; touching a header shows that record's description
// beside the list, with the page's scroll bar, and sets the header in bold. Opening the page
// always returns to the first record.
//
// Templates, in the language folders of the items: the header "<suffix>/<type><suffix>" and
// the description "<suffix>/<type><suffix>_Description". A missing one stops the addition
// with the store's error in the log; a header made before a missing description stays.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/interaction/Record.h"

namespace outpost {

class RegistryContol : public Behaviour {
  OUTPOST_COMPONENT(RegistryContol, Behaviour)
 public:
  Ref<GameObject> recordsParent;
  Ref<GameObject> descriptionParent;
  Ref<GameObject> descriptionScrollBar;
  std::vector<Record> records;
  std::optional<Record> activeRecord;
  std::string lang = "ru";

  void AddRecord(RecordTypes::RecordType _recordType);
  void ShowDescription(GameObject* _activeRecord);
  std::optional<Record> GetRecordByObject(GameObject* _recordObject) const;

  void OnEnable() override;

 private:
  void show(const Record& r);
  void hide(const Record& r);
};

}  // namespace outpost
