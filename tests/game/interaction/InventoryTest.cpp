// The inventory: adding and laying out items, selection, combination, the full view and its
// turnable model, the page switch, and the cases the design leaves open, made safe.
#include <algorithm>
#include <cmath>

#include "engine/ui/UISystem.h"
#include "game/interaction/Language.h"
#include "game/interaction/ModelRotation.h"
#include "tests/game/interaction/InteractionFixture.h"

namespace outpost::test {
namespace {

using Type = ItemTypes::InventoryItemType;

// Degrees between two rotations.
float angleBetween(Quat a, Quat b) {
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped. A value of 0.966 gives 2 * acos(0.966), about 30 degrees.
  const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // Rounding can lift the dot product of two equal rotations slightly above 1, where acos returns
  // NaN; the clamp keeps the result at 0.
  return 2 * std::acos(std::min(1.0f, d)) / kDeg2Rad;
}

// Adds helpers that compare where an icon is laid out with the slot of the same index. Since item
// i is held against slot i, a gap left by a removed item shows up as a failure.
class InventoryTest : public InteractionFixture {
 protected:
  // The fatal assertion leaves only this helper, not the calling test, so later lines of a test
  // still run after a refused item.
  void add(Type t, Type combine = Type::none, Type result = Type::none) {
    ASSERT_TRUE(inv->AddInventoryItem(t, combine, result)) << enumName(t);
  }
  Vec3 slot(size_t i) const { return laidOutPosition(*inv->iconPositions.at(i)); }
  Vec3 iconPos(size_t i) const { return laidOutPosition(icon(i)->transform()); }
  void expectLaidOutFromFirstSlot() const {
    for (size_t i = 0; i < inv->inventoryItems.size(); ++i) {
      const Vec3 a = iconPos(i), b = slot(i);
      EXPECT_NEAR(a.x, b.x, 1e-3f) << "item " << i;
      EXPECT_NEAR(a.y, b.y, 1e-3f) << "item " << i;
    }
  }
};

// The language changes between the two additions. The second name takes the new suffix while the
// first record keeps the one it was created with, so the suffix is read on each addition and held
// items are not renamed.
TEST_F(InventoryTest, AddedItemsStandInTheirSlotsNamedByTheLanguage) {
  openPanel();
  add(Type::chalk);
  w->prefs().setInt("language", 2);
  add(Type::book);
  ASSERT_EQ(inv->inventoryItems.size(), 2u);
  EXPECT_EQ(inv->inventoryItems[0].itemName, "chalk_ru");
  EXPECT_EQ(inv->inventoryItems[1].itemName, "book_de");
  EXPECT_EQ(inv->inventoryItems[1].itemObject->name(), "book_de");
  EXPECT_EQ(inv->inventoryItems[1].itemObject->parent(), &inv->itemParent->gameObject());
  EXPECT_EQ(inv->lang, "_de");
  w->step(kDt);  // a drawn frame keeps them where they were put
  expectLaidOutFromFirstSlot();
}

// Both orders use the same two records, and only the selection order differs. The combination data
// sits on the key's record, so starting from the casket finds no match and must leave both items
// held.
TEST_F(InventoryTest, CombinationDependsOnWhichItemIsSelectedFirst) {
  struct Case {
    Type first, second;
    bool combines;
  };
  // The key names the casket; the casket names nothing: only key-then-casket combines.
  const Case cases[] = {{Type::keyCasket, Type::casket, true}, {Type::casket, Type::keyCasket, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(enumName(c.first)) + " then " + enumName(c.second));
    // Each case needs a fresh World, since the previous one leaves either a scroll or an active
    // combine mode behind.
    reset();
    openPanel();
    add(Type::keyCasket, Type::casket, Type::scroll);
    add(Type::casket);
    // The items are added in a fixed order, key at 0 and casket at 1. Key first gives indices 0
    // and 1, casket first gives 1 and 0.
    const size_t firstIndex = c.first == Type::keyCasket ? 0 : 1, secondIndex = 1 - firstIndex;
    activeItemOf(firstIndex).SetActiveItem();
    // Combine mode starts from the item already selected; the next SetActiveItem on another item
    // is then taken as the second half of the pair.
    activeItemOf(firstIndex).CombineItems();
    ASSERT_TRUE(inv->pickedItem);
    activeItemOf(secondIndex).SetActiveItem();
    w->step(kDt);
    GameObject* tip = at("/InventoryCanvas/Inventory/CombineTips/CombineTip");
    GameObject* error = at("/InventoryCanvas/Inventory/CombineTips/CombineError");
    if (c.combines) {
      EXPECT_EQ(heldTypes(), std::vector<Type>{Type::scroll});
      EXPECT_FALSE(inv->pickedItem);
      EXPECT_FALSE(error->activeSelf());
    } else {
      EXPECT_EQ(heldTypes(), (std::vector<Type>{Type::keyCasket, Type::casket}));
      EXPECT_TRUE(inv->pickedItem) << "a failed combination keeps combine mode on";
      EXPECT_TRUE(error->activeSelf());
      EXPECT_FALSE(tip->activeSelf());
    }
  }
}

// Starts from chalk, keyCasket, book, casket and combines indices 1 and 3. The items between and
// before them must survive in order, with the scroll appended: chalk, book, scroll at indices 0,
// 1, 2, each in the slot of its new index.
TEST_F(InventoryTest, CombinedItemIsPlainSelectedAndIconsLaidOutFromTheFirstSlot) {
  openPanel();
  add(Type::chalk);
  add(Type::keyCasket, Type::casket, Type::scroll);
  add(Type::book);
  add(Type::casket);
  activeItemOf(1).SetActiveItem();
  activeItemOf(1).CombineItems();
  // While combine mode is on, the first item's combine button carries the cancel caption, here in
  // Russian because no language preference was set.
  EXPECT_EQ(at("/InventoryCanvas/Inventory/Items/keyCasket_ru/Details/Combine/Caption")->getComponent<Text>()->text,
            "Отменить");
  activeItemOf(3).SetActiveItem();
  w->step(kDt);  // the two used items go at the frame's end
  EXPECT_EQ(heldTypes(), (std::vector<Type>{Type::chalk, Type::book, Type::scroll}));
  const InventoryItems& scroll = inv->inventoryItems.back();
  // The scroll must not inherit the key's combination data, or it could be combined again as if it
  // were the key.
  EXPECT_EQ(scroll.combineType, Type::none);
  EXPECT_EQ(scroll.resultType, Type::none);
  ASSERT_TRUE(inv->activeItem);
  EXPECT_TRUE(inv->activeItem->sameAs(scroll));
  EXPECT_TRUE(scroll.itemObject->children()[1]->activeSelf()) << "the combined item's details show";
  expectLaidOutFromFirstSlot();
  EXPECT_TRUE(at("/InventoryCanvas/Inventory/Close")->getComponent<Button>()->interactable);
}

TEST_F(InventoryTest, SelectionShowsOneItemsDetailsAndMovesTheHighlight) {
  openPanel();
  add(Type::chalk);
  add(Type::book);
  activeItemOf(0).SetActiveItem();
  activeItemOf(1).SetActiveItem();
  GameObject* chalk = inv->inventoryItems[0].itemObject.get();
  GameObject* book = inv->inventoryItems[1].itemObject.get();
  // Child 0 of an item is its icon, which stays visible; children 1 to 3 are the details that
  // follow the selection. The order of the children in the templates therefore matters to this
  // code.
  for (size_t i = 1; i <= 3; ++i) {
    EXPECT_FALSE(chalk->children()[i]->activeSelf());
    EXPECT_TRUE(book->children()[i]->activeSelf());
  }
  EXPECT_EQ(inv->now_active_item, 1);
  // Siblings are drawn in order, so being last in the parent's list puts the item over its
  // neighbours. This changes the order of the scene objects but not that of the records, and index
  // 1 still means the book.
  EXPECT_EQ(book->parent()->children().back(), book) << "the touched item draws on top";
  const Vec3 glow = laidOutPosition(inv->activeGlow->transform());
  EXPECT_NEAR(glow.x, iconPos(1).x, 1e-3f);
  EXPECT_NEAR(glow.y, iconPos(1).y, 1e-3f);
}

TEST_F(InventoryTest, FullViewTakesTheIconsOutOfReachUntilItCloses) {
  openPanel();
  add(Type::chalk);
  add(Type::book);
  activeItemOf(0).SetActiveItem();
  w->step(kDt);
  // The touch point is the centre of the second icon on the screen, taken before the full view
  // opens, so the same point serves for the blocked touch and for the later one that works.
  const Rect r = icon(1)->getComponent<RectTransform>()->screenRect();
  const Vec2 onBook{r.x + r.width / 2, r.y + r.height / 2};
  activeItemOf(0).OpenFullView();
  w->step(kDt);
  EXPECT_TRUE(inv->inventoryItems[0].itemObject->children()[4]->activeSelf());
  EXPECT_FALSE(icon(1)->getComponent<Image>()->raycastTarget);
  touch(TouchPhase::Began, onBook);
  touch(TouchPhase::Ended, onBook);
  EXPECT_EQ(inv->now_active_item, 0) << "a touch on an icon during the full view selects nothing";
  activeItemOf(0).CloseFullView();
  w->step(kDt);
  // The raycast is checked before the touch, so a failure tells whether the icon is still out of
  // reach or the touch itself was not handled.
  EXPECT_EQ(w->require<UISystem>().raycast(onBook), icon(1));
  touch(TouchPhase::Began, onBook);
  touch(TouchPhase::Ended, onBook);
  EXPECT_EQ(inv->now_active_item, 1);
}

TEST_F(InventoryTest, TurnedModelSnapsBackWhenTheFingerLifts) {
  openPanel();
  add(Type::book);
  activeItemOf(0).SetActiveItem();
  activeItemOf(0).OpenFullView();
  w->step(kDt);
  GameObject* model = at("/InventoryCanvas/Inventory/Items/book_ru/FullView/Stage/Model");
  // The rotation before any touch is the reference for all later comparisons, because the model
  // has to return to exactly this pose.
  const Quat start = model->transform().rotation();
  const Vec2 centre{640, 360};  // the model stands at the screen's centre
  touch(TouchPhase::Began, centre);
  // Rotation is permitted by the touch that begins on the model, and a move counts only while that
  // permission lasts. Without it the drag below would prove nothing, hence the fatal check.
  ASSERT_TRUE(model->getComponent<ModelRotation>()->mayRotate);
  touch(TouchPhase::Moved, centre + Vec2{40, 10});
  // Measured while the finger is still down, since lifting it restores the start pose and would
  // hide the turn.
  const float turned = angleBetween(start, model->transform().rotation());
  EXPECT_GT(turned, 20.0f);
  touch(TouchPhase::Ended, centre + Vec2{40, 10});
  EXPECT_LT(angleBetween(start, model->transform().rotation()), 1e-3f);
  EXPECT_FALSE(model->getComponent<ModelRotation>()->mayRotate);
  // A finger that comes down beside the model turns nothing.
  touch(TouchPhase::Began, {40, 40});
  // The drag is 50 pixels long, more than the one that turned the model by over 20 degrees, so an
  // unchanged pose here comes from where the touch began and not from a short movement.
  touch(TouchPhase::Moved, {90, 40});
  EXPECT_LT(angleBetween(start, model->transform().rotation()), 1e-3f);
}

// ChangePage is a toggle: one call leads to the journal and a second one back. The tab of the page
// on view cannot be pressed, which keeps a tab press from toggling away from its own page.
TEST_F(InventoryTest, PagesSwitchImageTabsAndJournal) {
  openPanel();
  add(Type::chalk);
  GameObject* items = at("/InventoryCanvas/Inventory/Items");
  Button* itemsTab = at("/InventoryCanvas/Inventory/Tabs/Items")->getComponent<Button>();
  Button* journalTab = at("/InventoryCanvas/Inventory/Tabs/Journal")->getComponent<Button>();
  inv->ChangePage();
  EXPECT_FALSE(inv->itemPageShown());
  EXPECT_FALSE(items->activeSelf());
  EXPECT_TRUE(inv->registryPage->activeSelf());
  EXPECT_FALSE(inv->activeGlow->activeSelf());
  EXPECT_TRUE(itemsTab->interactable);
  EXPECT_FALSE(journalTab->interactable);
  inv->ChangePage();
  EXPECT_TRUE(inv->itemPageShown());
  EXPECT_TRUE(items->activeSelf());
  EXPECT_FALSE(inv->registryPage->activeSelf());
  EXPECT_TRUE(inv->activeGlow->activeSelf());
  EXPECT_FALSE(itemsTab->interactable);
}

TEST_F(InventoryTest, AdditionsThatCannotBeMadeAddNothingAndSaySo) {
  openPanel();
  // No template: the "none" type names none in any folder.
  EXPECT_FALSE(inv->AddInventoryItem(Type::none, Type::none, Type::none));
  EXPECT_TRUE(logged("template '_ru/none_ru' not loaded"));
  EXPECT_TRUE(inv->inventoryItems.empty());
  // Every slot taken: the ninth item is refused and the eight stay in their slots.
  for (size_t i = 0; i < inv->iconPositions.size(); ++i) add(Type::chalk);
  // The refusal has to come before anything is created or recorded: the count, the missing book
  // and the unchanged layout below show that no half-made item is left behind.
  EXPECT_FALSE(inv->AddInventoryItem(Type::book, Type::none, Type::none));
  EXPECT_TRUE(logged("inventory full"));
  EXPECT_EQ(inv->inventoryItems.size(), inv->iconPositions.size());
  EXPECT_FALSE(inv->IsContainItem(Type::book));
  expectLaidOutFromFirstSlot();
}

// Two items of the same type have identical names, so finding the object to remove by name could
// hit the wrong twin. The record's own object reference decides instead.
TEST_F(InventoryTest, RemovalTakesTheRecordsOwnObjectAndSelectionStaysInRange) {
  openPanel();
  add(Type::keyCasket);
  add(Type::keyCasket);
  add(Type::book);
  GameObject* second = inv->inventoryItems[1].itemObject.get();
  GameObject* first = inv->inventoryItems[0].itemObject.get();
  ASSERT_EQ(first->name(), second->name());
  // The record is copied before the call, so the argument does not refer to an element of the
  // vector that shrinks while the removal runs.
  inv->DeleteInventoryItem(InventoryItems(inv->inventoryItems[1]));
  w->step(kDt);
  EXPECT_EQ(w->findPath(first->path()), first);
  EXPECT_EQ(inv->inventoryItems[0].itemObject.get(), first) << "the twin that was not removed keeps its object";
  EXPECT_EQ(inv->inventoryItems.size(), 2u);

  // The index past the end after removals: the last item held is selected.
  inv->now_active_item = 7;
  // Two items are left, so index 7 is brought back to 1, the last valid index, and both the stored
  // index and the selected record must agree on it.
  inv->CheckInventory();
  ASSERT_TRUE(inv->activeItem);
  EXPECT_TRUE(inv->activeItem->sameAs(inv->inventoryItems.back()));
  EXPECT_EQ(inv->now_active_item, 1);

  // The selected item removed, then another selected: nothing fails, the new one shows.
  inv->DeleteInventoryItem(Type::book);
  w->step(kDt);
  activeItemOf(0).SetActiveItem();
  EXPECT_TRUE(inv->inventoryItems[0].itemObject->children()[1]->activeSelf());
  EXPECT_TRUE(inv->activeItem->sameAs(inv->inventoryItems[0]));
}

TEST(InventoryLanguage, SuffixFollowsThePreferenceAndKeepsTheLastForOtherValues) {
  auto w = makeWorld();
  struct Case {
    int language;
    std::string previous, expected;
  };
  // Values 0 to 4 each pick a suffix, and anything else keeps the previous one. The previous value
  // may lack its underscore: 7 after "ru" still gives "_ru", while 7 after "_pl" returns it
  // unchanged.
  const Case cases[] = {{0, "ru", "_ru"}, {1, "_ru", "_en"}, {2, "_ru", "_de"}, {3, "_ru", "_pl"}, {4, "_ru", "_uk"},
                        {7, "_pl", "_pl"}, {-1, "_uk", "_uk"}, {7, "ru", "_ru"}};
  for (const Case& c : cases) {
    w->prefs().setInt("language", c.language);
    EXPECT_EQ(languageSuffix(*w, c.previous), c.expected) << c.language << " after " << c.previous;
  }
}

TEST(InventoryContent, EveryItemAndRecordHasItsTemplatesInEveryLanguage) {
  auto w = makeWorld();
  const char* suffixes[] = {"_ru", "_en", "_de", "_pl", "_uk"};
  for (const char* s : suffixes) {
    // Starts at 1 to leave out "none", which has no template. The remaining names are built as
    // folder plus name plus suffix, for example "_en/chalk_en".
    for (int t = 1; t < static_cast<int>(EnumNames<Type>::names.size()); ++t) {
      const std::string name = std::string(EnumNames<Type>::names[t]) + s;
      GameObject* proto = w->resources().loadTemplate(std::string(s) + "/" + name);
      ASSERT_NE(proto, nullptr) << name;
      // Selection reaches children 0 to 3 by index, so a template with fewer than four would break
      // it. The check is fatal because the next line reads child 0.
      ASSERT_GE(proto->children().size(), 4u) << name;
      EXPECT_NE(proto->children()[0]->getComponent<ActiveItem>(), nullptr) << name;
    }
    // A record needs two templates in each language, one for the header in the list and one for
    // the description, which has the same name with "_Description" added.
    for (const char* r : EnumNames<RecordTypes::RecordType>::names) {
      const std::string name = std::string(r) + s;
      EXPECT_NE(w->resources().loadTemplate(std::string(s) + "/" + name), nullptr) << name;
      EXPECT_NE(w->resources().loadTemplate(std::string(s) + "/" + name + "_Description"), nullptr) << name;
    }
  }
}

}  // namespace
}  // namespace outpost::test
