/*
 * Checks that a camera's rays, its world-to-screen mapping and its matrices describe the same
 * view. The fixture places one turned camera in a world with a 1600 by 900 screen, and the tests
 * compare results with angles and points worked out by hand. The last test uses its own world to
 * pin down which cameras count as main or are listed, and in what order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/present/Camera.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using test::makeWorld;

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraRays : public ::testing::Test {
 protected:
  void SetUp() override {
    w = makeWorld();
    w->setScreenSize(1600, 900);
    GameObject* o = w->createObject("Cam");
    o->transform().setPosition({1, 2, 3});
    // With this turn the camera's right is -z, so a swapped axis or sign shows up in the checks.
    o->transform().setEulerAngles({0, 90, 0});  // looking along +x
    cam = o->addComponent<Camera>();
  }
  std::unique_ptr<World> w;
  Camera* cam = nullptr;
};

TEST_F(CameraRays, CentreRayLooksForwardFromTheNearPlane) {
  for (Ray r : {cam->viewportPointToRay({0.5f, 0.5f}), cam->screenPointToRay({800, 450})}) {
    expectNear(r.direction, {1, 0, 0});
    // Rays start on the near plane, 0.3 in front of the camera, and not at the camera itself.
    expectNear(r.origin, Vec3{1, 2, 3} + Vec3{0.3f, 0, 0});
  }
}

TEST_F(CameraRays, CornerRaysLieOnTheEdgesOfTheFieldOfView) {
  const float halfV = 30 * kDeg2Rad;
  // The vertical half angle is 30°. The horizontal one follows from the aspect through the
  // tangents, not the angles: tan 30° × 16 / 9 ≈ 1.026, about 45.7°.
  const float halfH = std::atan(std::tan(halfV) * 1600.0f / 900.0f);
  struct Case {
    Vec2 px;
    float sx, sy;
  };
  // Pixel y grows upwards, so (0, 0) is the lower left corner and both signs are negative there.
  const Case cases[] = {{{0, 0}, -1, -1}, {{1600, 0}, 1, -1}, {{0, 900}, -1, 1}, {{1600, 900}, 1, 1}};
  const Vec3 fwd{1, 0, 0}, right{0, 0, -1}, up{0, 1, 0};
  for (const auto& c : cases) {
    const Ray r = cam->screenPointToRay(c.px);
    // Angles of the ray's projections on the camera's horizontal and vertical planes.
    const float f = Vec3::dot(r.direction, fwd);
    EXPECT_NEAR(std::atan2(Vec3::dot(r.direction, right), f), c.sx * halfH, 1e-4f) << c.px.x << "," << c.px.y;
    EXPECT_NEAR(std::atan2(Vec3::dot(r.direction, up), f), c.sy * halfV, 1e-4f) << c.px.x << "," << c.px.y;
    EXPECT_NEAR(r.direction.magnitude(), 1, 1e-5f);
  }
}

TEST_F(CameraRays, WorldToScreenInvertsTheScreenRay) {
  const Vec2 px{1234, 210};
  // The distance of 17 is arbitrary, since points along one ray share a pixel.
  const Vec3 p = cam->screenPointToRay(px).getPoint(17);
  const Vec3 s = cam->worldToScreenPoint(p);
  EXPECT_NEAR(s.x, px.x, 1e-2f);
  EXPECT_NEAR(s.y, px.y, 1e-2f);
  EXPECT_GT(s.z, 0);
  // Behind the camera the depth is negative, which tells the caller it is not on screen.
  EXPECT_LT(cam->worldToScreenPoint({-5, 2, 3}).z, 0);
}

TEST_F(CameraRays, MatricesAgreeWithTheRays) {
  const Mat4 vp = cam->projectionMatrix() * cam->viewMatrix();
  // Near and far plane on the centre line map to clip depth -1 and 1.
  expectNear(vp.transformPoint({1.3f, 2, 3}), {0, 0, -1}, 1e-3f);
  // The camera stands at x = 1, so this point lies 1000 ahead, on the far plane.
  expectNear(vp.transformPoint({1001, 2, 3}), {0, 0, 1}, 1e-3f);
  // A point on a screen ray lands at that ray's normalised device coordinates.
  const Vec3 p = cam->viewportPointToRay({0.75f, 0.2f}).getPoint(40);
  const Vec3 ndc = vp.transformPoint(p);
  // Viewport 0 to 1 maps to -1 to 1: 0.75 × 2 - 1 = 0.5, and 0.2 × 2 - 1 = -0.6.
  EXPECT_NEAR(ndc.x, 0.5f, 1e-4f);
  EXPECT_NEAR(ndc.y, -0.6f, 1e-4f);
}

TEST(CameraMain, IsTheEnabledCameraOnAnActiveMainCameraObject) {
  auto w = makeWorld();
  EXPECT_EQ(Camera::main(*w), nullptr);
  auto make = [&](const char* name, const char* tag, float depth) {
    GameObject* o = w->createObject(name);
    o->setTag(tag);
    Camera* c = o->addComponent<Camera>();
    c->depth = depth;
    return c;
  };
  Camera* other = make("Other", "Untagged", -5);
  Camera* off = make("Off", "MainCamera", 2);
  Camera* hidden = make("Hidden", "MainCamera", 1);
  Camera* menu = make("Menu", "MainCamera", 0);
  off->setEnabled(false);
  hidden->gameObject().setActive(false);
  // "Other" is enabled and has the lowest depth but lacks the tag; the remaining two are disabled
  // or inactive.
  EXPECT_EQ(Camera::main(*w), menu);

  EXPECT_EQ(Camera::allCameras(*w), (std::vector<Camera*>{other, menu}));
  hidden->gameObject().setActive(true);
  off->setEnabled(true);
  // The list is ordered by rising depth (-5, 0, 1, 2), not by creation, where "Off" came second.
  EXPECT_EQ(Camera::allCameras(*w), (std::vector<Camera*>{other, menu, hidden, off}));
  w->destroyImmediate(&other->gameObject());
  EXPECT_EQ(Camera::allCameras(*w), (std::vector<Camera*>{menu, hidden, off}));
}

}  // namespace
}  // namespace outpost
