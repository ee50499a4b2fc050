// The UI stick widget driven by real touches through the UI layer's pointer events.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/movement/MoveJoystick.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {
namespace {

struct StickScene {
  std::unique_ptr<World> w = makeWorld();
  MoveJoystick* stick = nullptr;
  RectTransform* handle = nullptr;

  // A 200 x 200 background whose pivot sits at `pivot`, placed at the screen centre.
  explicit StickScene(Vec2 pivot) {
    w->setScreenSize(800, 600);
    GameObject* ui = w->createObject("UI");
    ui->addComponent<Canvas>();
    ui->addComponent<CanvasRaycaster>();
    GameObject* bg = w->createObject("Stick", ui);
    auto* rt = bg->addComponent<RectTransform>();
    rt->sizeDelta = {200, 200};
    rt->pivot = pivot;
    bg->addComponent<Image>();
    GameObject* h = w->createObject("Handle", bg);
    handle = h->addComponent<RectTransform>();
    handle->sizeDelta = {60, 60};
    h->addComponent<Image>()->raycastTarget = false;
    stick = bg->addComponent<MoveJoystick>();
    w->step(1.0f / 60);
  }
  void finger(TouchPhase phase, Vec2 pos) {
    w->require<InputSystem>().setFinger(0, phase, pos);
    w->step(1.0f / 60);
  }
};

// Direction = local point / size * 2 + (1 for a pivot at 1, else -1) per axis, clamped to
// length 1; the handle stands at a third of the background per unit of direction.
TEST(MoveJoystickWidget, DirectionFromThePointInTheBackground) {
  struct Case {
    Vec2 pivot, press, drag;
    Vec3 down, dragged;
  } cases[] = {
      // Pivot at the top-right corner (rect 200..400 x 100..300): its centre is the rest point.
      {{1, 1}, {300, 200}, {350, 200}, {0, 0, 0}, {0.5f, 0, 0}},
      {{1, 1}, {300, 200}, {399, 299}, {0, 0, 0}, {0.70710677f, 0, 0.70710677f}},
      // Pivot at the centre (rect 300..500 x 200..400): the formula's offset of -1 applies.
      {{0.5f, 0.5f}, {500, 400}, {450, 400}, {0, 0, 0}, {-0.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pivot " << c.pivot.x << " drag " << c.drag.x << "," << c.drag.y);
    StickScene s(c.pivot);
    s.finger(TouchPhase::Began, c.press);
    Vec3 d = s.stick->InputDirection();
    EXPECT_NEAR(d.x, c.down.x, 1e-4);
    EXPECT_NEAR(d.z, c.down.z, 1e-4);
    s.finger(TouchPhase::Moved, c.drag);
    d = s.stick->InputDirection();
    EXPECT_NEAR(d.x, c.dragged.x, 1e-3);
    EXPECT_EQ(d.y, 0);
    EXPECT_NEAR(d.z, c.dragged.z, 1e-3);
    Vec2 h = s.handle->anchoredPosition();
    EXPECT_NEAR(h.x, d.x * 200 / 3, 1e-2);
    EXPECT_NEAR(h.y, d.z * 200 / 3, 1e-2);
    s.finger(TouchPhase::Ended, c.drag);
    EXPECT_EQ(s.stick->InputDirection(), (Vec3{0, 0, 0}));
    EXPECT_EQ(s.handle->anchoredPosition(), (Vec2{0, 0}));
  }
}

}  // namespace
}  // namespace outpost::test
