/*
 * Runs a one-time pickup of a journal record. The player's entry picks the notice text, finds the
 * journal page through the player's PointerController and its inventory panel, and adds recordType
 * there. It then starts the sound and sets timer_acrive, which hands control to Update. Update
 * counts the notice time, hides the notice and destroys the whole object.
 */
#include "game/interaction/RecordEntry.h"

#include <array>

#include "engine/physics/Collider.h"
#include "engine/present/AudioSource.h"
#include "engine/ui/Graphic.h"
#include "game/interaction/InventoryControl.h"
#include "game/interaction/PointerController.h"
#include "game/interaction/RegistryContol.h"
#include "game/player/Lookup.h"

namespace outpost {

namespace {
constexpr float kNoticeSeconds = 5;
constexpr float kEntryVolumeScale = 100.5f;
// Indexed by the "language" preference, so the order of the entries is part of the saved setting's
// meaning.
const std::array<const char*, 5> kNotices{"Добавлена новая запись в журнал", "New log entry added",
                                          "Neuer Protokolleintrag hinzugefügt", "Dodano nowy wpis w dzienniku",
                                          "Додана нова запис у журнал"};
}  // namespace

void RecordEntry::reflect(TypeBuilder<RecordEntry>& b) {
  b.field("recordType", &RecordEntry::recordType)
      .field("registryPage", &RecordEntry::registryPage)
      .field("book", &RecordEntry::book)
      .field("fonMusic", &RecordEntry::fonMusic)
      .field("text_book", &RecordEntry::text_book)
      .field("text", &RecordEntry::text)
      .field("timer", &RecordEntry::timer)
      .field("timer_acrive", &RecordEntry::timer_acrive);
}

void RecordEntry::OnTriggerEnter(Collider& other) {
  if (timer_acrive || !other.gameObject().compareTag("Player")) return;
  // Once: the volume stops seeing anyone.
  if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
  const int language = world().prefs().getInt("language");
  // A preference outside 0 to 4 leaves the text as it already was instead of reading past the
  // array.
  if (language >= 0 && language < static_cast<int>(kNotices.size())) text->text = kNotices[language];
  auto* pointer = other.gameObject().getComponentInParent<PointerController>();
  if (!pointer) throw MissingReference(other.gameObject().path() + " has no PointerController");
  const auto& panel = pointer->inventoryControl->gameObject().children();
  if (panel.size() < 3) throw MissingReference(pointer->inventoryControl->gameObject().path() + " has no journal page");
  // The page is the panel's third child, so reordering the panel's children breaks this lookup;
  // the size check above keeps the index in range.
  registryPage = panel[2];
  componentOn<RegistryContol>(registryPage, "the journal page").AddRecord(recordType);
  world().log().info(registryPage->path());
  fonMusic->clip = book;
  fonMusic->PlayOneShot(book, kEntryVolumeScale);
  text_book->setActive(true);
  timer_acrive = true;
}

void RecordEntry::Update() {
  if (!timer_acrive) return;
  timer += world().deltaTime();
  // The accumulated time must reach 5: at 4.99 the notice stays, and a further 0.02 s gives 5.01
  // and ends it.
  if (timer < kNoticeSeconds) return;
  text_book->setActive(false);
  timer = 0;
  timer_acrive = false;
  world().destroy(&gameObject());
}

}  // namespace outpost
