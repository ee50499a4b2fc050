/*
 * Builds the journal's list and switches between its entries. AddRecord creates a header and a
 * hidden description from templates and appends the pair to records. OnEnable and ShowDescription
 * then choose an entry, and both go through hide for the old one and show for the new one. The
 * descriptions share a single scroll bar, which moves along with the selection.
 */
#include "game/interaction/RegistryContol.h"

#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/interaction/Language.h"
#include "game/player/Lookup.h"

namespace outpost {

namespace {
using RecordType = RecordTypes::RecordType;

Text* headerText(const Record& r) { return r.header ? r.header->getComponentInChildren<Text>(true) : nullptr; }
ScrollRect* scrollOf(const Record& r) {
  return r.description ? r.description->getComponentInChildren<ScrollRect>(true) : nullptr;
}
}  // namespace

Json recordToJson(const Record& r) {
  return Json{{"recordType", enumName(r.recordType)},
              {"header", referenceToJson(r.header.get())},
              {"description", referenceToJson(r.description.get())}};
}

void RegistryContol::reflect(TypeBuilder<RegistryContol>& b) {
  b.field("recordsParent", &RegistryContol::recordsParent)
      .field("descriptionParent", &RegistryContol::descriptionParent)
      .field("descriptionScrollBar", &RegistryContol::descriptionScrollBar)
      .field("lang", &RegistryContol::lang)
      .readOnly("records", [](const RegistryContol& r) { return r.records; })
      .readOnly("activeRecord", [](const RegistryContol& r) { return r.activeRecord; });
  // The operation takes the record kind as an integer and converts it to the enum before the call.
  b.op("AddRecord", [](RegistryContol& r, int type) { r.AddRecord(enumFromInt<RecordType>(type)); })
      .op("ShowDescription",
          [](RegistryContol& r, const std::string& headerPath) { r.ShowDescription(r.world().findPath(headerPath)); });
}

void RegistryContol::AddRecord(RecordType _recordType) {
  lang = languageSuffix(world(), lang);
  // The name doubles as template name and object name: train_tumba with suffix "ru" gives
  // "train_tumbaru", looked up as "ru/train_tumbaru".
  const std::string name = std::string(enumName(_recordType)) + lang;
  auto& list = componentOn<RectTransform>(recordsParent, "recordsParent");
  GameObject* header = instantiateResource(world(), lang + "/" + name, recordsParent->transform(), name);
  if (!header) return;
  const float hh = componentOn<RectTransform>(header, "the record header").rectSize().y;
  const float k = static_cast<float>(records.size());
  // Headers stack downwards by their own height: with height 40 and two records already present,
  // the new one sits at y = -80.
  header->transform().setLocalPosition({0, -hh * k, 0});
  GameObject* description = instantiateResource(world(), lang + "/" + name + "_Description",
                                                descriptionParent->transform(), name + "_Description");
  if (!description) return;
  // Shown only when selected: the page shows one description at a time.
  description->setActive(false);
  // Reached only when both objects exist, so a stored record starts out with a header and a
  // description.
  records.push_back({_recordType, header, description});
  // Counts the record just added, so the list area covers it: three headers of 40 make it 120
  // high, with the width unchanged.
  list.setSizeWithCurrentAnchors({list.rectSize().x, hh * static_cast<float>(records.size())});
}

void RegistryContol::OnEnable() {
  if (records.empty()) return;
  // Hiding comes first because the active record may also be the first one; in the other order it
  // would end up hidden.
  if (activeRecord) hide(*activeRecord);
  show(records.front());
}

void RegistryContol::show(const Record& r) {
  // Keeps a copy, not a pointer into records, so the selection stays valid when AddRecord makes
  // the vector reallocate.
  activeRecord = r;
  if (Text* t = headerText(r)) t->bold = true;
  if (r.description) r.description->setActive(true);
  if (ScrollRect* s = scrollOf(r)) {
    s->verticalScrollbar = descriptionScrollBar;
    s->autoHideScrollbar = true;
    s->updateScrollbar();
  }
}

void RegistryContol::hide(const Record& r) {
  if (Text* t = headerText(r)) t->bold = false;
  // Releases the shared scroll bar, so the hidden description no longer holds it when show gives
  // it to another one.
  if (ScrollRect* s = scrollOf(r)) s->verticalScrollbar = nullptr;
  if (r.description) r.description->setActive(false);
}

void RegistryContol::ShowDescription(GameObject* _activeRecord) {
  std::optional<Record> found = GetRecordByObject(_activeRecord);
  // An object that is no record's header, or the header already selected, changes nothing.
  if (!found || (activeRecord && activeRecord->header == found->header)) return;
  if (activeRecord) hide(*activeRecord);
  show(*found);
}

std::optional<Record> RegistryContol::GetRecordByObject(GameObject* _recordObject) const {
  // Records are matched by header identity. The null test keeps a null argument from matching a
  // record whose header reference is empty.
  for (const auto& r : records)
    if (_recordObject && r.header.get() == _recordObject) return r;
  return std::nullopt;
}

}  // namespace outpost
