/*
 * Checks scrolling and the draw list the UI system builds each time it is asked. The scroll tests
 * change the content's height or drag it, then read the bar's state, the content's rect and the
 * clipping. The draw tests set up controls and compare the items, which come back to front, so an
 * item's index tells what it covers. The rects in the list are in screen pixels, so a test can
 * also use them to aim a touch.
 */
#include "tests/engine/ui/UiFixture.h"

namespace outpost {
namespace {

class ScrollTest : public test::UiFixture {
 protected:
  void SetUp() override {
    test::UiFixture::SetUp();
    // Covers x 300 to 500 and y 200 to 400; the numbers in the scroll tests follow from this.
    view = element("View", canvas, {400, 300}, {200, 200});
    scroll = view->addComponent<ScrollRect>();
    GameObject* c = w->createObject("Content", view);
    content = c->addComponent<RectTransform>();
    // Anchored and pivoted at the view's top edge, so the content is as wide as the view,
    // sizeDelta.y is its height, and it grows downwards.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 100};
    bar = element("Bar", view, {495, 300}, {10, 200});
    scroll->content = content;
    scroll->verticalScrollbar = bar;
    scroll->autoHideScrollbar = true;
  }
  GameObject* view = nullptr;
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  GameObject* bar = nullptr;
};

TEST_F(ScrollTest, BarShowsOnlyWhileContentIsTallerThanView) {
  // The bar is updated in the step, so each change of size needs one before the bar is read.
  w->step(1.0f / 60);
  EXPECT_FALSE(bar->activeSelf());
  content->sizeDelta = {0, 500};
  w->step(1.0f / 60);
  EXPECT_TRUE(bar->activeSelf());
  content->sizeDelta = {0, 200};  // exactly the view: nothing to scroll
  w->step(1.0f / 60);
  EXPECT_FALSE(bar->activeSelf());
  scroll->autoHideScrollbar = false;
  content->sizeDelta = {0, 50};
  // The check before left the bar hidden. Shown by hand over content shorter than the view, it
  // would be hidden again if auto-hide still ran.
  bar->setActive(true);
  w->step(1.0f / 60);
  EXPECT_TRUE(bar->activeSelf());  // without auto-hide the bar is left alone
}

TEST_F(ScrollTest, DragScrollsWithinTheEndsAndClipsWhatIsInside) {
  content->sizeDelta = {0, 500};
  GameObject* item = w->createObject("Item", &content->gameObject());
  auto* irt = item->addComponent<RectTransform>();
  irt->anchorMin = irt->anchorMax = {0.5f, 1};
  irt->pivot = {0.5f, 1};
  irt->sizeDelta = {180, 40};
  Button* b = item->addComponent<Button>();
  item->addComponent<Image>();
  int clicks = 0;
  b->clicked.add([&] { ++clicks; });

  EXPECT_EQ(content->screenRect().yMax(), 400);
  // The item fills the top 40 units of the content, y 360 to 400.
  finger(0, TouchPhase::Began, {400, 380});  // on the item
  finger(0, TouchPhase::Moved, {400, 480});  // drag up 100: the content follows
  EXPECT_EQ(content->screenRect().yMax(), 500);
  finger(0, TouchPhase::Moved, {400, 980});  // far past the end: stops with the bottom in view
  // Content of 500 in a view of 200 can scroll by 300 at most, although the finger has moved 600.
  EXPECT_EQ(content->screenRect().yMin(), 200);
  finger(0, TouchPhase::Ended, {400, 980});
  EXPECT_EQ(clicks, 0);  // a scroll is not a click

  auto list = ui.buildDrawList();
  auto it = std::find_if(list.begin(), list.end(), [&](const UIDrawItem& d) { return d.object.get() == item; });
  ASSERT_NE(it, list.end());
  EXPECT_TRUE(it->clipped);
  EXPECT_EQ(it->clip, (Rect{300, 200, 200, 200}));
  // The item now lies at y 660 to 700, above the view's top at 400. It stays in the draw list,
  // with the view as its clip.
  EXPECT_EQ(ui.raycast(it->rect.center()), nullptr);  // scrolled out of the view: not touchable
}

using DrawListTest = test::UiFixture;

TEST_F(DrawListTest, ItemsBackToFrontWithStateOfControls) {
  w->setScreenSize(1600, 1200);
  canvas->addComponent<CanvasScaler>();  // scale 2
  GameObject* top = makeCanvas("Top", 3);
  // Made before the other elements, yet drawn last, because its canvas has the higher sorting
  // order.
  element("Badge", top, {0, 0}, {10, 10});
  Button* b = button("Fire", canvas, {400, 300});
  b->getComponent<Image>()->color = {1, 0, 0, 1};
  GameObject* label = w->createObject("Label", &b->gameObject());
  label->addComponent<RectTransform>();
  Text* t = label->addComponent<Text>();
  t->text = "FIRE";
  t->fontSize = 20;
  t->bold = true;
  GameObject* so = element("Volume", canvas, {400, 100}, {200, 20});
  Slider* s = so->addComponent<Slider>();
  s->setValue(0.25f);

  // Pressed and not released, so that the list shows the button as held.
  EXPECT_EQ(ui.press(b->gameObject()), "");
  auto list = ui.buildDrawList();
  std::vector<std::string> order;
  for (auto& d : list) order.push_back(d.object->name());
  // The slider gives two items: its own image, then the filled part over it.
  EXPECT_EQ(order, (std::vector<std::string>{"Fire", "Label", "Volume", "Volume", "Badge"}));
  EXPECT_TRUE(list[0].pressed);
  EXPECT_EQ(list[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(list[1].kind, UIDrawItem::Kind::Text);
  EXPECT_EQ(list[1].text, "FIRE");
  EXPECT_FLOAT_EQ(list[1].fontSize, 40);  // in screen pixels
  EXPECT_TRUE(list[1].bold);
  EXPECT_EQ(list[3].kind, UIDrawItem::Kind::SliderFill);
  EXPECT_FLOAT_EQ(list[3].fill, 0.25f);
  // At scale 2 the slider is 400 by 40 pixels around (800, 200), so it starts at x 600, and a
  // quarter of its width is 100.
  EXPECT_EQ(list[3].rect, (Rect{600, 180, 100, 40}));
  EXPECT_EQ(list[4].sortingOrder, 3);
}

TEST_F(DrawListTest, DropdownOpensAListAndARowChooses) {
  GameObject* o = element("Visible", canvas, {400, 300}, {200, 30});
  Dropdown* d = o->addComponent<Dropdown>();
  d->options = {"Listed", "Hidden"};
  // No option has the index -1, so a 1 later proves that the callback ran.
  int changed = -1;
  d->valueChanged.add([&](int v) { changed = v; });
  finger(0, TouchPhase::Began, {400, 300});
  finger(0, TouchPhase::Ended, {400, 300});
  ASSERT_EQ(ui.expandedDropdown(), d);
  auto list = ui.buildDrawList();
  // The open list's rows come last in the draw list, so back() is the last option, "Hidden", with
  // index 1.
  ASSERT_EQ(list.back().kind, UIDrawItem::Kind::DropdownOption);
  EXPECT_EQ(list.back().text, "Hidden");
  // A row is chosen as soon as the finger goes down; no lift is needed, and the list closes at
  // once.
  finger(1, TouchPhase::Began, list.back().rect.center());
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(d->value(), 1);
  EXPECT_EQ(ui.expandedDropdown(), nullptr);
}

}  // namespace
}  // namespace outpost
