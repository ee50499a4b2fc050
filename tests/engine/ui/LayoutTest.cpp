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
