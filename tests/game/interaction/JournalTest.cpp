// The journal: records stacked as headers, one description shown at a time, the page always
// opening on the first record, and the trigger volumes that add records with a notice.
#include "engine/physics/Collider.h"
#include "engine/present/AudioSource.h"
#include "game/interaction/RecordEntry.h"
#include "tests/game/interaction/InteractionFixture.h"

namespace outpost::test {
namespace {

using RecordType = RecordTypes::RecordType;

// Reads a record's state from its two objects: the header's text is bold and the description is
// active when that record is the one shown. Tests check both, since either could be left behind
// when the selection moves.
class JournalTest : public InteractionFixture {
 protected:
  void addAll(std::initializer_list<RecordType> types) {
    for (RecordType t : types) journal->AddRecord(t);
  }
  bool bold(size_t i) const { return journal->records.at(i).header->getComponentInChildren<Text>(true)->bold; }
  bool shown(size_t i) const { return journal->records.at(i).description->activeSelf(); }
  void openJournal() {
    // The panel has to be active before its pages are switched. Both steps are conditional, so
    // calling this with the journal already open changes nothing.
    if (!panel->activeSelf()) openPanel();
    if (inv->itemPageShown()) inv->ChangePage();
  }
  void openItems() {
    // ChangePage toggles, so an unconditional call would lead to the journal if the items were
    // already shown.
    if (!inv->itemPageShown()) inv->ChangePage();
  }
};

TEST_F(JournalTest, HeadersStackDownwardAndTheListGrowsWithThem) {
  addAll({RecordType::train_tumba, RecordType::Door_panel_train, RecordType::train_telephone,
          RecordType::train_labitint});
  ASSERT_EQ(journal->records.size(), 4u);
  const float hh = journal->records[0].header->getComponent<RectTransform>()->rectSize().y;
  // A zero height would let all the position checks below pass with the headers lying on top of
  // each other, so the test stops here in that case.
  ASSERT_GT(hh, 0);
  for (size_t k = 0; k < 4; ++k)
    EXPECT_FLOAT_EQ(journal->records[k].header->transform().localPosition().y, -hh * static_cast<float>(k));
  // With four headers the offsets are 0, -1, -2 and -3 header heights, and the list is 4 heights
  // tall, enough to take in the last one.
  EXPECT_FLOAT_EQ(journal->recordsParent->getComponent<RectTransform>()->rectSize().y, hh * 4);
  EXPECT_EQ(journal->records[3].header->name(), "train_labitint_ru");
  EXPECT_EQ(journal->records[3].description->name(), "train_labitint_ru_Description");
  EXPECT_EQ(journal->records[3].header->parent(), journal->recordsParent.get());
}

TEST_F(JournalTest, OpeningThePageShowsTheFirstRecordAgain) {
  addAll({RecordType::train_tumba, RecordType::Door_panel_train, RecordType::train_telephone});
  openJournal();
  EXPECT_TRUE(bold(0));
  EXPECT_TRUE(shown(0));
  // Moves the selection away from the first record, so that the later return to it can be told
  // apart from a selection that never changed.
  journal->ShowDescription(journal->records[2].header.get());
  EXPECT_TRUE(bold(2));
  EXPECT_TRUE(shown(2));
  EXPECT_FALSE(bold(0));
  EXPECT_FALSE(shown(0));
  auto* scroll = journal->records[2].description->getComponent<ScrollRect>();
  // The descriptions share one scroll bar. It must be attached to the shown one and released by
  // the one hidden before, or two scroll areas would drive the same bar.
  EXPECT_EQ(scroll->verticalScrollbar.get(), journal->descriptionScrollBar.get());
  EXPECT_TRUE(scroll->autoHideScrollbar);
  EXPECT_EQ(journal->records[0].description->getComponent<ScrollRect>()->verticalScrollbar.get(), nullptr);
  openItems();
  openJournal();
  // Leaving the page and coming back discards the choice of record 2: both its bold header and its
  // description are reset, not merely covered by the first record's.
  EXPECT_TRUE(bold(0) && shown(0));
  EXPECT_FALSE(bold(2) || shown(2));
  ASSERT_TRUE(journal->activeRecord);
  EXPECT_EQ(journal->activeRecord->header, journal->records[0].header);
}

TEST_F(JournalTest, TouchingAHeaderShowsItsRecordOnce) {
  addAll({RecordType::train_tumba, RecordType::train_shatulka});
  openJournal();
  w->step(kDt);
  // Touching the header already shown changes nothing; the other one switches.
  ASSERT_EQ(w->require<UISystem>().click(*journal->records[0].header), "");
  EXPECT_TRUE(bold(0) && shown(0));
  ASSERT_EQ(w->require<UISystem>().click(*journal->records[1].header), "");
  EXPECT_TRUE(bold(1) && shown(1));
  EXPECT_FALSE(bold(0) || shown(0));
  // Looking up an object that is not a record's header yields an empty result, not some nearby
  // record.
  EXPECT_FALSE(journal->GetRecordByObject(journal->descriptionParent.get()));
}

TEST_F(JournalTest, EntryVolumeAddsARecordOnceForThePlayerOnly) {
  struct Case {
    int language;
    const char* notice;
  };
  // Language 9 has no text of its own and falls back to English. This differs from the item
  // suffix, which keeps its last value for unknown languages.
  const Case cases[] = {{0, "Добавлена новая запись в журнал"}, {1, "New log entry added"},
                        {2, "Neuer Protokolleintrag hinzugefügt"}, {3, "Dodano nowy wpis w dzienniku"},
                        {4, "Додана нова запис у журнал"}, {9, "New log entry added"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    reset();
    w->prefs().setInt("language", c.language);
    GameObject* notice = at("/InventoryCanvas/Notice");
    GameObject* volume = w->createObject("Volume");
    volume->transform().setPosition({0, 1, 3});
    auto* box = volume->addComponent<BoxCollider>();
    // As a trigger the box reports what enters it without blocking it. Its size of 2 around (0, 1,
    // 3) covers z from 2 to 4, so objects at z = -3 are well outside.
    box->isTrigger = true;
    box->size = {2, 2, 2};
    auto* entry = volume->addComponent<RecordEntry>();
    entry->recordType = RecordType::train_telephone;
    entry->book = w->resources().clip("book");
    entry->fonMusic = at("/InventoryCanvas")->getComponent<AudioSource>();
    entry->text_book = notice;
    entry->text = at("/InventoryCanvas/Notice/Text")->getComponent<Text>();

    // A crate pushed through it adds nothing.
    GameObject* crate = w->createObject("Crate");
    crate->transform().setPosition({0, 1, -3});
    crate->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    // The crate spends one frame outside before it is moved in, so the volume sees a real entry.
    // An empty journal then shows that the entering object was told apart from the player.
    w->step(kDt);
    crate->transform().setPosition({0, 1, 3});
    w->step(kDt);
    EXPECT_TRUE(journal->records.empty());

    GameObject* player = at("/Player");
    player->transform().setPosition({0, 0.9f, 3});
    w->step(kDt);
    ASSERT_EQ(journal->records.size(), 1u);
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_EQ(entry->text->text, c.notice);
    // Switching the collider off is what makes the entry single: the player's second pass further
    // down finds nothing to enter, although the volume object still exists.
    EXPECT_FALSE(box->enabled());
    const auto shots = entry->fonMusic->oneShotHistory().all();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, "book");
    EXPECT_FLOAT_EQ(shots[0].volumeScale, 100.5f);
    // The test never assigns registryPage, so the entry has found the journal page by itself.
    EXPECT_EQ(entry->registryPage.get(), &journal->gameObject());

    // Out and in again while the notice shows: nothing more.
    player->transform().setPosition({0, 0.9f, -3});
    w->step(kDt);
    player->transform().setPosition({0, 0.9f, 3});
    w->step(kDt);
    EXPECT_EQ(journal->records.size(), 1u);

    // The volume is about to be destroyed, so it is watched through a Ref, which turns false when
    // its object goes; the raw pointer could not be tested for that.
    Ref<GameObject> ref(volume);
    // 5 * 64 steps of 1/64 s make 5 s, on top of the frames already run since the entry, so the
    // delay has fully passed when the loop ends.
    for (int i = 0; i < 5 * 64; ++i) w->step(kDt);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_FALSE(ref) << "the volume removes itself after 5 s";
  }
}

TEST(JournalTemplates, AMissingDescriptionStopsTheAdditionAndTheHeaderStays) {
  auto w = makeWorld(sourcePath("tests/game/interaction/fixtures"));
  ASSERT_TRUE(w->require<SceneLoader>().load("journal.json").ok);
  auto* journal = w->findPath("/Canvas/Page")->getComponent<RegistryContol>();
  GameObject* records = w->findPath("/Canvas/Page/List/Records");
  // The header template exists in this content and the description does not. The header is created
  // first and stays in the list, while no record is stored, so the list object can hold more
  // children than there are records.
  journal->AddRecord(RecordTypes::RecordType::Door_panel_train);
  EXPECT_TRUE(journal->records.empty());
  EXPECT_EQ(records->children().size(), 1u);
  EXPECT_FLOAT_EQ(records->getComponent<RectTransform>()->sizeDelta.y, 120);
  journal->AddRecord(RecordTypes::RecordType::train_tumba);  // no header either
  EXPECT_EQ(records->children().size(), 1u);
  int errors = 0;
  for (const auto& e : w->log().entries())
    if (e.level == LogLevel::Error && e.text.find("not loaded") != std::string::npos) ++errors;
  // One error for each failed addition. The second one lacks its header and stops there, without
  // going on to ask for the description, which would have made three.
  EXPECT_EQ(errors, 2);
}

}  // namespace
}  // namespace outpost::test
