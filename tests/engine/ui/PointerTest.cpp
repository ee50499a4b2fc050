/*
 * Checks which element a touch reaches and what that element is then told. The first tests ask
 * ui.raycast directly, with overlapping elements and canvases. The others send finger phases or
 * console calls through the UI system and count presses, releases and clicks, or record handler
 * events. The finger that pressed an element stays tied to it until it lifts or the element goes
 * away, so many checks depend on the whole sequence of phases.
 */
#include "engine/ui/Controls.h"
#include "tests/engine/ui/UiFixture.h"

namespace outpost {
namespace {

using HitTest = test::UiFixture;

TEST_F(HitTest, TopMostElementThatTakesTouchesWins) {
  GameObject* back = element("Back", canvas, {400, 300}, {400, 400});
  GameObject* front = element("Front", canvas, {400, 300}, {100, 100});  // later sibling: above
  GameObject* label = w->createObject("Label", front);                 // child of front, above it
  label->addComponent<RectTransform>()->sizeDelta = {50, 50};
  label->addComponent<Text>();

  // Across x, Label covers 375 to 425, Front 350 to 450 and Back 200 to 600, so each probe steps
  // off one more element until 700 misses them all.
  EXPECT_EQ(ui.raycast({400, 300}), label);
  EXPECT_EQ(ui.raycast({440, 300}), front);
  EXPECT_EQ(ui.raycast({550, 300}), back);
  EXPECT_EQ(ui.raycast({700, 300}), nullptr);

  // Ways of taking an element out; each lets the touch through to what is below.
  struct Case {
    const char* what;
    // Calling it with false must fully undo the hiding, as the next case starts from the same
    // scene.
    std::function<void(bool)> set;  // true: hidden
  };
  const Case cases[] = {
      {"inactive", [&](bool h) { front->setActive(!h); }},
      {"image disabled", [&](bool h) { front->getComponent<Image>()->setEnabled(!h); }},
      {"no raycast target", [&](bool h) { front->getComponent<Image>()->raycastTarget = !h; }},
  };
  // Label lies over the probe point and would still catch the touch when only Front's image is
  // off.
  label->getComponent<Text>()->raycastTarget = false;
  for (const Case& c : cases) {
    c.set(true);
    EXPECT_EQ(ui.raycast({400, 300}), back) << c.what;
    c.set(false);
    EXPECT_EQ(ui.raycast({400, 300}), front) << c.what;
  }
}

TEST_F(HitTest, HigherSortingOrderCanvasIsOnTopWhateverItsPlace) {
  GameObject* overlay = makeCanvas("Overlay", 5);
  GameObject* over = element("Over", overlay, {400, 300}, {100, 100});
  canvas->getComponent<Canvas>()->sortingOrder = 1;
  GameObject* under = element("Under", canvas, {400, 300}, {100, 100});  // created later, still below
  EXPECT_EQ(ui.raycast({400, 300}), over);

  overlay->getComponent<CanvasRaycaster>()->setEnabled(false);  // drawn, but deaf
  EXPECT_EQ(ui.raycast({400, 300}), under);
  // Back on before the canvas goes off, so the next check shows the effect of the canvas alone.
  overlay->getComponent<CanvasRaycaster>()->setEnabled(true);
  overlay->getComponent<Canvas>()->setEnabled(false);  // not drawn: not touched either
  EXPECT_EQ(ui.raycast({400, 300}), under);
  auto list = ui.buildDrawList();
  EXPECT_TRUE(std::none_of(list.begin(), list.end(), [&](const UIDrawItem& d) { return d.object.get() == over; }));
}

using ButtonTest = test::UiFixture;

TEST_F(ButtonTest, TouchPressReleaseAndClick) {
  Button* b = button("Fire", canvas, {400, 300});
  test::ButtonLog log(*b);
  finger(0, TouchPhase::Began, {410, 305});
  EXPECT_EQ(log.pressed, 1);
  EXPECT_TRUE(ui.isHeld(b->gameObject()));
  finger(0, TouchPhase::Moved, {420, 310});
  // The finger moved by (10, 5) but is still on the button, so lifting it counts as a click.
  finger(0, TouchPhase::Ended, {420, 310});
  EXPECT_EQ(log.released, 1);
  EXPECT_EQ(log.clicked, 1);
  EXPECT_FALSE(ui.isHeld(b->gameObject()));

  // Sliding off before lifting releases without a click; a cancelled touch never clicks.
  finger(1, TouchPhase::Began, {400, 300});
  finger(1, TouchPhase::Moved, {700, 300});
  finger(1, TouchPhase::Ended, {700, 300});
  finger(2, TouchPhase::Began, {400, 300});
  finger(2, TouchPhase::Canceled, {400, 300});
  // The counters run on from the first touch: one press and release there, plus one for each of
  // the two touches here.
  EXPECT_EQ(log.pressed, 3);
  EXPECT_EQ(log.released, 3);
  EXPECT_EQ(log.clicked, 1);
}

TEST_F(ButtonTest, NonInteractableControlGetsNothingAndBlocksWhatIsBelow) {
  Button* below = button("Below", canvas, {400, 300}, {300, 300});
  Button* b = button("Off", canvas, {400, 300});
  b->interactable = false;
  test::ButtonLog logB(*b), logBelow(*below);
  finger(0, TouchPhase::Began, {400, 300});
  finger(0, TouchPhase::Ended, {400, 300});
  EXPECT_EQ(logB.pressed + logB.clicked + logBelow.pressed + logBelow.clicked, 0);
  // The control that is off still takes the hit, so the answer is null and not the button below
  // it.
  EXPECT_EQ(ui.controlAt({400, 300}), nullptr);
  // Below covers x 250 to 550, so 520 lies on it but beside the smaller button.
  EXPECT_EQ(ui.controlAt({520, 300}), &below->gameObject());
}

// However a held control goes away, the finger that held it must not click it later. A control
// that still exists gets its one release by the next touch update, before the finger lifts.
TEST_F(ButtonTest, HiddenWhileHeldIsReleasedWithoutAClick) {
  struct Case {
    const char* what;
    std::function<void(Button&)> hide;
  };
  const Case cases[] = {
      {"deactivated", [](Button& b) { b.gameObject().setActive(false); }},
      {"made non-interactable", [](Button& b) { b.interactable = false; }},
      {"destroyed", [&](Button& b) { w->destroy(&b.gameObject()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Button* b = button("Fire", canvas, {400, 300});
    int released = 0, clicked = 0;
    b->released.add([&] { ++released; });
    b->clicked.add([&] { ++clicked; });
    finger(0, TouchPhase::Began, {400, 300});
    c.hide(*b);
    // The finger stays in place, so the release cannot come from a move or a lift.
    finger(0, TouchPhase::Stationary, {400, 300});
    // Comparing with a std::string compares the text; two char pointers would compare addresses.
    EXPECT_EQ(released, c.what == std::string("destroyed") ? 0 : 1);  // a destroyed one has nobody to tell
    finger(0, TouchPhase::Ended, {400, 300});
    EXPECT_EQ(clicked, 0);
    EXPECT_LE(released, 1);
    // Clears the button away before the next case makes another "Fire" at the same place. Its
    // callbacks also refer to this pass's counters, which end with the loop body.
    if (GameObject* o = w->findPath("/UI/Fire")) w->destroyImmediate(o);
  }
}

// The console calls return an empty string when they succeed and a reason when they are refused. A
// press followed by a release makes a click, and click does both in one call, so after the two
// rounds pressed and clicked are both 2.
TEST_F(ButtonTest, ConsolePressReleaseClick) {
  Button* b = button("Fire", canvas, {400, 300});
  GameObject* caption = element("Caption", &b->gameObject(), {400, 300}, {80, 30}, false);
  caption->addComponent<Text>();
  test::ButtonLog log(*b);

  EXPECT_EQ(ui.press(*caption), "");  // an element inside the control presses the control
  EXPECT_EQ(log.pressed, 1);
  EXPECT_TRUE(ui.isHeld(b->gameObject()));
  EXPECT_EQ(ui.release(b->gameObject()), "");
  EXPECT_EQ(log.released, 1);
  EXPECT_EQ(log.clicked, 1);
  EXPECT_EQ(ui.click(b->gameObject()), "");
  EXPECT_EQ(log.pressed, 2);
  EXPECT_EQ(log.clicked, 2);

  GameObject& o = b->gameObject();
  const std::function<std::string()> ops[] = {[&] { return ui.press(o); }, [&] { return ui.release(o); },
                                              [&] { return ui.click(o); }};
  b->interactable = false;
  for (const auto& f : ops)
    EXPECT_NE(f().find("not interactable"), std::string::npos);
  // Restored first, so that the next refusals can only come from the object being inactive.
  b->interactable = true;
  b->gameObject().setActive(false);
  for (const auto& f : ops)
    EXPECT_NE(f().find("not active"), std::string::npos);
  // The six refused calls have left the counters alone.
  EXPECT_EQ(log.pressed, 2);
  EXPECT_EQ(log.released, 2);
  EXPECT_EQ(log.clicked, 2);

  GameObject* plain = element("Plain", canvas, {100, 100}, {10, 10});
  // Neither Plain nor its parent is a button, so there is no control to press.
  EXPECT_NE(ui.press(*plain), "");
}

// A joystick-like handler that records what it is told.
class Recorder : public Behaviour, public PointerHandler {
  OUTPOST_COMPONENT(Recorder, Behaviour)
 public:
  std::vector<std::string> events;
  std::vector<Vec2> deltas;
  // Down and drag add to both lists, so deltas[i] belongs to events[i]; up adds no delta, which
  // does no harm as it comes last.
  void OnPointerDown(const PointerEvent& e) override { events.push_back("down"); deltas.push_back(e.delta); }
  void OnDrag(const PointerEvent& e) override { events.push_back("drag"); deltas.push_back(e.delta); }
  void OnPointerUp(const PointerEvent& e) override { events.push_back("up"); }
};
void Recorder::reflect(TypeBuilder<Recorder>&) {}

using PointerHandlerTest = test::UiFixture;

TEST_F(PointerHandlerTest, DownDragUpWithDeltasAndUpEvenWhenHidden) {
  GameObject* pad = element("Pad", canvas, {200, 200}, {200, 200});
  auto* rec = pad->addComponent<Recorder>();
  finger(4, TouchPhase::Began, {200, 200});
  finger(4, TouchPhase::Stationary, {200, 200});  // no movement, no drag
  finger(4, TouchPhase::Moved, {230, 190});
  finger(4, TouchPhase::Moved, {400, 400});  // outside the pad: still its drag
  finger(4, TouchPhase::Ended, {400, 400});
  EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "drag", "drag", "up"}));
  // Each delta is taken from the finger's previous position, not from where it went down: (230 -
  // 200, 190 - 200), then (400 - 230, 400 - 190).
  EXPECT_EQ(rec->deltas[1], (Vec2{30, -10}));
  EXPECT_EQ(rec->deltas[2], (Vec2{170, 210}));

  rec->events.clear();
  finger(5, TouchPhase::Began, {200, 200});
  pad->setActive(false);
  // No finger event follows the hiding: a step of the world is enough to send the up.
  w->step(1.0f / 60);
  EXPECT_EQ(rec->events, (std::vector<std::string>{"down", "up"}));
}

// A tap focuses an input field; the window's return key ends the edit and reports the text
// once; a tap elsewhere ends an edit too.
TEST_F(ButtonTest, InputFieldEditEndsOnReturnOrATapElsewhere) {
  auto* field = element("Name", canvas, {400, 300}, {200, 40})->addComponent<InputField>();
  std::vector<std::string> ended;
  field->endEdited.add([&](const std::string& t) { ended.push_back(t); });
  finger(1, TouchPhase::Began, {400, 300});
  finger(1, TouchPhase::Ended, {400, 300});
  ASSERT_EQ(ui.focusedInputField(), field);
  // Set directly in place of typing; ending the edit reports whatever the field holds then.
  field->text = "Guest_1";
  ui.endEditing();
  EXPECT_EQ(ui.focusedInputField(), nullptr);
  ui.endEditing();  // nothing is edited any more: no second report
  EXPECT_EQ(ended, (std::vector<std::string>{"Guest_1"}));
  finger(1, TouchPhase::Began, {400, 300});
  finger(1, TouchPhase::Ended, {400, 300});
  // The field covers x 300 to 500 and y 280 to 320, so this tap is well outside it.
  finger(2, TouchPhase::Began, {50, 50});
  finger(2, TouchPhase::Ended, {50, 50});
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_EQ(ui.focusedInputField(), nullptr);
}

}  // namespace
}  // namespace outpost
