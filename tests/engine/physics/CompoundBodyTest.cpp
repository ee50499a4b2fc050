#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace outpost::test {
namespace {

// A body of several child colliders, as a dead monster's hit zones make it: the root holds
// the Rigidbody and no collider of its own; the zones sit at the heights of legs, torso and
// head. `overlapping` makes the head and torso zones interpenetrate.
struct ZoneBody {
  GameObject* root = nullptr;
  GameObject* head = nullptr;
};

ZoneBody makeZoneBody(World& w, bool overlapping) {
  ZoneBody z;
  z.root = w.createObject("Monster");
  GameObject* model = w.createObject("Model", z.root);
  auto zone = [&](const char* name, Vec3 at, Vec3 size) {
    GameObject* o = w.createObject(name, model);
    o->transform().setLocalPosition(at);
    o->addComponent<BoxCollider>()->size = size;
    return o;
  };
  zone("Bone.001", {0, 0.5f, 0}, {0.5f, 1.0f, 0.4f});   // legs: reach the feet
  zone("Pozvonok", {0, 1.3f, 0}, {0.6f, 0.7f, 0.4f});   // torso
  z.head = w.createObject("Head_main_end", model);
  z.head->transform().setLocalPosition({0, overlapping ? 1.6f : 1.9f, 0});
  z.head->addComponent<SphereCollider>()->radius = 0.25f;
  return z;
}

struct Case {
  const char* name;
  bool overlapping;
  float dt;
};

class CompoundBody : public ::testing::TestWithParam<Case> {};

// Dropped from a little above the floor, the body lands on its lowest zone and stays there:
// it neither rises (its own zones pushing it), nor drifts, nor tips, at short and long frames.
TEST_P(CompoundBody, FallsAndRestsOnTheFloorWithItsZonesTogether) {
  const Case& c = GetParam();
  auto w = makeWorld();
  makeBox(*w, "Ground", {0, -0.5f, 0}, {40, 1, 40}, 0, true);
  ZoneBody z = makeZoneBody(*w, c.overlapping);
  z.root->transform().setPosition({3, 0.3f, -2});
  w->step(c.dt);
  auto* body = z.root->addComponent<Rigidbody>();
  const int frames = static_cast<int>(std::ceil(4.0f / c.dt));
  for (int i = 0; i < frames; ++i) w->step(c.dt);

  const Vec3 p = z.root->transform().position();
  EXPECT_NEAR(p.y, 0.0f, 0.03f) << "the feet rest on the floor";
  EXPECT_NEAR(p.x, 3.0f, 0.02f);
  EXPECT_NEAR(p.z, -2.0f, 0.02f);
  EXPECT_LT(Vec3::angle(z.root->transform().up(), Vec3::up()), 1.0f) << "upright, not tilted";
  EXPECT_LT(body->velocity().magnitude(), 0.05f);
  // Rays still find each zone by its own collider, where it lies.
  RaycastHit hit;
  ASSERT_TRUE(physics(*w).raycast({3, 5, -2}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject(), z.head);
}

INSTANTIATE_TEST_SUITE_P(Frames, CompoundBody,
                         ::testing::Values(Case{"Overlapping60", true, 1.0f / 60}, Case{"Overlapping10", true, 0.1f},
                                           Case{"Separate60", false, 1.0f / 60}, Case{"Separate10", false, 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Zones that move inside the body (a death animation tips the model) follow as query shapes
// but never push the body; a collider removed from it reshapes the compound.
TEST(CompoundBodyTest, MovingOrRemovedPartsNeverPushTheirBody) {
  auto w = makeWorld();
  makeBox(*w, "Ground", {0, -0.5f, 0}, {40, 1, 40}, 0, true);
  ZoneBody z = makeZoneBody(*w, true);
  z.root->addComponent<Rigidbody>();
  steps(*w, 30);
  GameObject* model = z.root->children()[0];
  for (int i = 1; i <= 30; ++i) {  // the model tips over backwards into the ground
    model->transform().setLocalRotation(Quat::euler(-3.0f * i, 0, 0));
    w->step(1.0f / 60);
  }
  EXPECT_NEAR(z.root->transform().position().y, 0.0f, 0.03f);
  RaycastHit hit;
  ASSERT_TRUE(physics(*w).raycast({0, 5, -1.6f}, {0, -1, 0}, hit)) << "the tipped head is hit where it is drawn";
  EXPECT_EQ(hit.gameObject(), z.head);

  model->transform().setLocalRotation(Quat{});  // stood up again
  w->destroy(w->find("Bone.001"));             // the legs' zone goes: the body drops onto the torso's
  steps(*w, 120);
  EXPECT_NEAR(z.root->transform().position().y, -0.95f, 0.05f);
}

// Aiming pitches the player object; the controller's capsule (centred above the object's
// origin, as usual for a character standing on its origin) stays upright and where it was.
TEST(CharacterControllerUpright, PitchingTheObjectNeitherTiltsNorLiftsTheCapsule) {
  auto w = makeWorld();
  makeBox(*w, "Ground", {0, -0.5f, 0}, {40, 1, 40}, 0, true);
  GameObject* player = w->createObject("Player");
  auto* cc = player->addComponent<CharacterController>();
  cc->radius = 0.4f;
  cc->height = 1.8f;
  cc->center = {0, 0.9f, 0};
  player->transform().setPosition({0, 0.02f, 0});
  for (int i = 0; i < 20; ++i) {
    cc->Move({0, -0.5f, 0});
    w->step(1.0f / 60);
  }
  const float standing = player->transform().position().y;
  ASSERT_NEAR(standing, 0.0f, 0.05f);
  for (float pitch : {40.0f, -30.0f, 90.0f}) {
    player->transform().setRotation(Quat::euler(pitch, 35, 0));
    for (int i = 0; i < 20; ++i) {
      cc->Move({0, -0.5f, 0});
      w->step(1.0f / 60);
    }
    EXPECT_NEAR(player->transform().position().y, standing, 0.005f) << pitch;
    const ColliderShape s = cc->worldShape();
    EXPECT_NEAR(s.center.y, standing + 0.9f, 0.005f) << pitch;
    EXPECT_NEAR(s.center.x, 0.0f, 1e-4f) << pitch;
    EXPECT_EQ(s.rotation, Quat{}) << pitch;
  }
  // The offset still turns with the heading.
  cc->center = {0, 0.9f, 0.5f};
  player->transform().setRotation(Quat::euler(40, 90, 0));
  const ColliderShape s = cc->worldShape();
  EXPECT_NEAR(s.center.x, 0.5f, 1e-3f);
  EXPECT_NEAR(s.center.z, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace outpost::test
