#include <cmath>

#include "tests/engine/ui/UiFixture.h"

namespace outpost {
namespace {

TEST(CanvasScalerMath, InterpolatesInLogSpace) {
  struct Case {
    float w, h, refW, refH, match, scale;
  };
  const Case cases[] = {
      {1600, 1200, 800, 600, 0, 2.0f},
      {1920, 1080, 800, 600, 0, 2.4f},
      {1920, 1080, 800, 600, 1, 1.8f},
      {1920, 1080, 800, 600, 0.5f, std::sqrt(2.4f * 1.8f)},  // geometric, not arithmetic, mean
      {400, 600, 800, 600, 0, 0.5f},
      {1920, 1080, 0, 600, 0, 1.0f},  // a broken reference keeps one unit per pixel
  };
  CanvasScaler s;
  for (const Case& c : cases) {
    s.referenceResolution = {c.refW, c.refH};
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.scaleFor(c.w, c.h), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
  }
}

using LayoutTest = test::UiFixture;

TEST_F(LayoutTest, AnchorsPivotAndSizeGiveScreenRects) {
  w->setScreenSize(1600, 1200);
  canvas->addComponent<CanvasScaler>();  // 800x600 reference: scale 2
  GameObject* panel = w->createObject("Panel", canvas);
  auto* p = panel->addComponent<RectTransform>();
  p->anchorMin = {0, 0};
  p->anchorMax = {1, 0.5f};  // the lower half, stretched
  p->sizeDelta = {-100, 0};  // 50 units in from each side
  GameObject* icon = w->createObject("Icon", panel);
  auto* i = icon->addComponent<RectTransform>();
  i->anchorMin = i->anchorMax = {1, 1};  // top-right corner of the panel
  i->pivot = {1, 1};
  i->sizeDelta = {40, 20};
  i->setAnchoredPosition({-10, -5});

  EXPECT_EQ(p->screenRect(), (Rect{100, 0, 1400, 600}));
  EXPECT_EQ(i->screenRect(), (Rect{1500 - 20 - 80, 600 - 10 - 40, 80, 40}));
  EXPECT_EQ(i->rectSize(), (Vec2{40, 20}));

  Vec2 local;
  ASSERT_TRUE(RectTransform::screenPointToLocalPointInRectangle(*i, {1460, 570}, nullptr, local));
  EXPECT_EQ(local, (Vec2{-10, -10}));  // from the pivot (its top-right), in canvas units

  // The anchored position survives a change of screen; the rect follows the new screen.
  w->setScreenSize(800, 600);
  EXPECT_EQ(i->anchoredPosition(), (Vec2{-10, -5}));
  EXPECT_EQ(i->screenRect(), (Rect{750 - 10 - 40, 300 - 5 - 20, 40, 20}));

  GameObject* loose = w->createObject("Loose");
  EXPECT_FALSE(RectTransform::screenPointToLocalPointInRectangle(*loose->addComponent<RectTransform>(), {0, 0},
                                                                 nullptr, local));
}

TEST_F(LayoutTest, LocalPositionAndAnchoredPositionAreOnePlace) {
  // A joystick placed by its Transform under a centred full-screen layer, as touch controls do.
  GameObject* stick = element("Stick", canvas, {400, 300}, {100, 100});
  stick->transform().setLocalPosition({-250, -100, 0});
  auto* rt = stick->getComponent<RectTransform>();
  EXPECT_EQ(rt->screenRect().center(), (Vec2{150, 200}));
  EXPECT_EQ(rt->anchoredPosition(), (Vec2{-250, -100}));

  rt->setAnchoredPosition({10, 20});
  EXPECT_EQ(stick->transform().localPosition(), (Vec3{10, 20, 0}));
  w->step(1.0f / 60);
  // With the canvas at the screen centre, world positions of UI elements are pixels.
  EXPECT_EQ(stick->transform().position(), (Vec3{410, 320, 0}));
}

}  // namespace
}  // namespace outpost

namespace outpost::test {
namespace {

// A full-screen layer inside a scaled canvas: one unit a pixel, origin at the screen centre,
// so an element placed at (x - W/2, y - H/2) lands with its pivot under the screen point
// (x, y) at any screen size, while the scaled canvas around it keeps its own units.
TEST(FullScreenLayer, UnitsArePixelsFromTheScreenCentreInsideAScaledCanvas) {
  for (Vec2 screen : {Vec2{1920, 1080}, Vec2{1280, 720}, Vec2{720, 1280}, Vec2{800, 600}}) {
    SCOPED_TRACE(screen.x);
    auto w = makeWorld();
    w->setScreenSize(int(screen.x), int(screen.y));
    GameObject* ui = w->createObject("UI");
    ui->addComponent<Canvas>();
    ui->addComponent<CanvasScaler>()->referenceResolution = {1920, 1080};
    GameObject* layer = w->createObject("Layer", ui);
    layer->addComponent<Canvas>()->fullScreen = true;
    GameObject* stick = w->createObject("Stick", layer);
    stick->addComponent<RectTransform>()->sizeDelta = {200, 200};
    GameObject* scaled = w->createObject("Scaled", ui);
    scaled->addComponent<RectTransform>()->sizeDelta = {200, 200};
    const Vec2 touch{screen.x * 0.2f, screen.y * 0.3f};
    stick->getComponent<RectTransform>()->screenRect();  // laid out once, as in a running scene
    stick->transform().setLocalPosition({touch.x - float(int(screen.x) / 2), touch.y - float(int(screen.y) / 2), 0});
    const Rect r = stick->getComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.x + r.width / 2, touch.x, 1.0f);
    EXPECT_NEAR(r.y + r.height / 2, touch.y, 1.0f);
    EXPECT_NEAR(r.width, 200, 1e-3);
    const float scale = screen.x / 1920;  // the scaler matches the width
    EXPECT_NEAR(scaled->getComponent<RectTransform>()->screenRect().width, 200 * scale, 1e-2);
    // Switched off with the outer canvas: nothing of it is drawn.
    ui->getComponent<Canvas>()->setEnabled(false);
    EXPECT_TRUE(w->require<UISystem>().buildDrawList().empty());
  }
}

// A square reference with "Expand" scales by the screen's short side, the same held upright
// or sideways; "Shrink" by the long side; an unknown mode is refused.
TEST(ScreenMatchMode, ExpandFollowsTheShortSideShrinkTheLong) {
  CanvasScaler s;
  s.referenceResolution = {1080, 1080};
  s.setScreenMatchMode("Expand");
  EXPECT_FLOAT_EQ(s.scaleFor(1280, 720), 720.0f / 1080);
  EXPECT_FLOAT_EQ(s.scaleFor(720, 1280), 720.0f / 1080);
  s.setScreenMatchMode("Shrink");
  EXPECT_FLOAT_EQ(s.scaleFor(720, 1280), 1280.0f / 1080);
  EXPECT_THROW(s.setScreenMatchMode("Stretch"), FieldError);
  EXPECT_EQ(s.screenMatchMode(), "Shrink");
}

}  // namespace
}  // namespace outpost::test
