#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/ShapeMath.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace outpost::test {
namespace {

// A row of targets in front of the origin along +z: a trigger (layer 0) at 2, a box on
// layer 1 at 3, a box on layer 0 at 5, a box on layer 8 at 7.
class RayRow : public ::testing::Test {
 protected:
  void SetUp() override {
    w = makeWorld();
    makeBox(*w, "Trigger", {0, 0, 2}, {1, 1, 0.2f}, 0, false, true);
    makeBox(*w, "Layer1", {0, 0, 3}, {1, 1, 0.2f}, 1);
    makeBox(*w, "Layer0", {0, 0, 5}, {1, 1, 0.2f}, 0);
    makeBox(*w, "Layer8", {0, 0, 7}, {1, 1, 0.2f}, 8);
  }
  std::unique_ptr<World> w;
};

TEST_F(RayRow, MasksAndTriggerSettingChooseTheNearestHit) {
  struct Case {
    int mask;
    bool global;
    QueryTriggers q;
    float maxDistance;
    const char* expected;  // nullptr: no hit
  };
  const Case cases[] = {
      {-1, true, QueryTriggers::UseGlobal, kInfinity, "Trigger"},
      {-3, true, QueryTriggers::UseGlobal, kInfinity, "Trigger"},
      {-3, false, QueryTriggers::UseGlobal, kInfinity, "Layer0"},
      {-1, false, QueryTriggers::UseGlobal, kInfinity, "Layer1"},
      {-1, true, QueryTriggers::Ignore, kInfinity, "Layer1"},
      {-1, false, QueryTriggers::Collide, kInfinity, "Trigger"},
      {256, true, QueryTriggers::UseGlobal, kInfinity, "Layer8"},
      {256, true, QueryTriggers::UseGlobal, 6.0f, nullptr},
      {-3, false, QueryTriggers::UseGlobal, 4.8f, nullptr},
      {1 << 5, true, QueryTriggers::UseGlobal, kInfinity, nullptr},
  };
  PhysicsSystem& p = physics(*w);
  for (const Case& c : cases) {
    p.queriesHitTriggers = c.global;
    RaycastHit hit;
    bool any = p.raycast({0, 0, 0}, {0, 0, 1}, hit, c.maxDistance, c.mask, c.q);
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " global " << c.global << " max " << c.maxDistance);
    if (!c.expected) {
      EXPECT_FALSE(any);
      continue;
    }
    ASSERT_TRUE(any);
    EXPECT_EQ(hit.gameObject()->name(), c.expected);
    float faceZ = hit.transform()->position().z - 0.1f;
    EXPECT_NEAR(hit.distance, faceZ, 1e-3f);
    EXPECT_NEAR(hit.point.z, faceZ, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  }
}

TEST_F(RayRow, RaycastAllListsEveryHitNearestFirst) {
  auto hits = physics(*w).raycastAll({0, 0, 0}, {0, 0, 1});
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Trigger", "Layer1", "Layer0", "Layer8"}));
  EXPECT_EQ(physics(*w).raycastAll({0, 0, 0}, {0, 0, 1}, 4.0f, -3, QueryTriggers::Ignore).size(), 0u);
}

TEST(PhysicsQueries, UnlimitedRayReachesFarAndIgnoresTheColliderAroundItsOrigin) {
  auto w = makeWorld();
  // The shooter stands inside its own capsule; its ray must leave it and reach 400 m.
  GameObject* shooter = w->createObject("Shooter");
  shooter->addComponent<CapsuleCollider>();
  makeBox(*w, "Far", {0, 0, 400}, {10, 10, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics(*w).raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject()->name(), "Far");
  EXPECT_NEAR(hit.distance, 399.5f, 0.01f);
  // Bad input is no hit, not a crash.
  EXPECT_FALSE(physics(*w).raycast({0, 0, 0}, {0, 0, 0}, hit));
  EXPECT_FALSE(physics(*w).raycast({0, 0, 0}, {0, 0, 1}, hit, -1.0f));
  EXPECT_FALSE(physics(*w).raycast({0, std::nanf(""), 0}, {0, 0, 1}, hit));
}

// Where the ray first enters the shape, found by stepping through it in millimetres: slow,
// but independent of the engine's intersection code. -1 when it never enters within maxT.
float enterByMarching(const ColliderShape& s, Vec3 o, Vec3 d, float maxT) {
  const Bounds b = shapeBounds(s);
  float t0 = 0, t1 = maxT;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < b.min[i] || o[i] > b.max[i]) return -1;
      continue;
    }
    float a = (b.min[i] - o[i]) / d[i], c = (b.max[i] - o[i]) / d[i];
    t0 = std::max(t0, std::min(a, c));
    t1 = std::min(t1, std::max(a, c));
  }
  for (double t = t0; t <= t1; t += 1e-3)
    if (shapeContains(s, o + d * static_cast<float>(t))) return static_cast<float>(t);
  return -1;
}

TEST(PhysicsQueries, LongRaysHitExactlyTheNearestShapeTheyPassThrough) {
  // Turned and scaled boxes, spheres and capsules strewn over an arena-sized field; rays of
  // unlimited length from far away, each aimed into one of them.
  auto w = makeWorld();
  Random rnd(11);
  std::vector<Collider*> shapes;
  for (int i = 0; i < 60; ++i) {
    GameObject* o = w->createObject("S" + std::to_string(i));
    o->transform().setPosition({rnd.range(-90.0f, 90.0f), rnd.range(0.0f, 3.0f), rnd.range(-90.0f, 90.0f)});
    o->transform().setRotation(Quat::euler(rnd.range(0.0f, 360.0f), rnd.range(0.0f, 360.0f), rnd.range(0.0f, 360.0f)));
    o->transform().setLocalScale({rnd.range(0.5f, 2.0f), rnd.range(0.5f, 2.0f), rnd.range(0.5f, 2.0f)});
    switch (i % 3) {
      case 0:
        o->addComponent<BoxCollider>()->size = {rnd.range(0.2f, 4.0f), rnd.range(0.2f, 4.0f), rnd.range(0.2f, 4.0f)};
        break;
      case 1:
        o->addComponent<SphereCollider>()->radius = rnd.range(0.1f, 1.5f);
        break;
      default: {
        auto* c = o->addComponent<CapsuleCollider>();
        c->radius = rnd.range(0.1f, 0.8f);
        c->height = rnd.range(0.5f, 4.0f);
      }
    }
    shapes.push_back(o->getComponent<Collider>());
  }
  w->step(1.0f / 60);
  PhysicsSystem& p = physics(*w);
  int checked = 0;
  for (int r = 0; r < 300; ++r) {
    const ColliderShape target = shapes[rnd.range(0, 59)]->worldShape();
    const Vec3 aim = target.center + Vec3{rnd.range(-0.05f, 0.05f), rnd.range(-0.05f, 0.05f), rnd.range(-0.05f, 0.05f)};
    const Vec3 from{rnd.range(-100.0f, 100.0f), rnd.range(0.0f, 3.0f), rnd.range(-100.0f, 100.0f)};
    const Vec3 dir = (aim - from).normalized();
    // The two nearest entries by marching; rays that start inside a shape or that meet two
    // shapes within a few millimetres of each other say nothing about the order, and are skipped.
    float nearest = kInfinity, second = kInfinity;
    Collider* expected = nullptr;
    for (Collider* c : shapes) {
      float t = enterByMarching(c->worldShape(), from, dir, 400);
      if (t < 0) continue;
      if (t < nearest)
        second = nearest, nearest = t, expected = c;
      else
        second = std::min(second, t);
    }
    if (!expected || nearest == 0 || second - nearest < 5e-3f) continue;
    ++checked;
    SCOPED_TRACE(testing::Message() << "ray " << r << " kind " << static_cast<int>(expected->worldShape().kind));
    RaycastHit hit;
    ASSERT_TRUE(p.raycast(from, dir, hit));
    EXPECT_EQ(hit.collider, expected);
    EXPECT_NEAR(hit.distance, nearest, 2e-3f);
    // The normal leads out of the shape at the point.
    const ColliderShape s = hit.collider->worldShape();
    EXPECT_NEAR(hit.normal.magnitude(), 1, 1e-4f);
    EXPECT_TRUE(shapeContains(s, hit.point - hit.normal * 2e-3f));
    EXPECT_FALSE(shapeContains(s, hit.point + hit.normal * 2e-3f));
    // Every hit along the same ray agrees with the nearest one.
    auto all = p.raycastAll(from, dir);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().collider, hit.collider);
    EXPECT_FLOAT_EQ(all.front().distance, hit.distance);
  }
  EXPECT_GT(checked, 200);
}

TEST(PhysicsQueries, CollidersFollowTheirTransformBeforeEveryQuery) {
  auto w = makeWorld();
  PhysicsSystem& p = physics(*w);
  GameObject* parent = w->createObject("Parent");
  GameObject* child = makeBox(*w, "Child", {0, 0, 0}, {1, 1, 1});
  child->transform().setParent(&parent->transform());
  RaycastHit hit;
  // Moving the parent moves the child's collider, without a frame in between.
  parent->transform().setPosition({10, 0, 0});
  EXPECT_FALSE(p.raycast({0, 5, 0}, {0, -1, 0}, hit));
  ASSERT_TRUE(p.raycast({10, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  // Rotation and scale of the parent reach the child's shape.
  parent->transform().setLocalScale({1, 4, 1});
  ASSERT_TRUE(p.raycast({10, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  // A field edited after the component was added.
  child->getComponent<BoxCollider>()->size = {1, 2, 1};
  w->step(1.0f / 60);
  ASSERT_TRUE(p.raycast({10, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 4.0f, 1e-3f);
}

// The physics world hears only of moves of objects that carry colliders, through the
// transforms' cached world poses: every order of moves, reads and re-parenting below must
// still reach a collider two levels down.
TEST(PhysicsQueries, DeepCollidersFollowEveryOrderOfMovesReadsAndReparenting) {
  auto w = makeWorld();
  PhysicsSystem& p = physics(*w);
  GameObject* top = w->createObject("Top");
  GameObject* mid = w->createObject("Mid");
  mid->transform().setParent(&top->transform());
  GameObject* leaf = makeBox(*w, "Leaf", {0, 0, 0}, {1, 1, 1});
  leaf->transform().setParent(&mid->transform());
  GameObject* other = w->createObject("Other");
  other->transform().setPosition({0, 0, 50});
  // The x at which a ray straight down hits the leaf, or NaN.
  auto leafX = [&] {
    for (int x = -80; x <= 80; ++x) {
      RaycastHit h;
      if (p.raycast({static_cast<float>(x), 5, leaf->transform().position().z}, {0, -1, 0}, h) &&
          h.collider->gameObject().name() == "Leaf")
        return static_cast<float>(x);
    }
    return NAN;
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    float x;
  };
  const std::vector<Case> cases = {
      {"the top moves", [&] { top->transform().setPosition({10, 0, 0}); }, 10},
      {"the top moves twice with no query between", [&] {
         top->transform().setPosition({20, 0, 0});
         top->transform().setPosition({30, 0, 0});
       }, 30},
      {"a read between two moves caches the pose", [&] {
         top->transform().setPosition({5, 0, 0});
         (void)leaf->transform().position();
         top->transform().setPosition({-5, 0, 0});
       }, -5},
      {"the middle, then the leaf, then the top", [&] {
         mid->transform().setLocalPosition({2, 0, 0});
         leaf->transform().setLocalPosition({1, 0, 0});
         top->transform().setPosition({10, 0, 0});
       }, 13},
      {"the top turns half round", [&] { top->transform().setRotation(Quat::euler({0, 180, 0})); }, 7},
      {"the leaf goes under another object, local pose kept", [&] {
         leaf->transform().setParent(&other->transform(), false);
       }, 1},
      {"its new parent moves", [&] { other->transform().setPosition({-40, 0, 50}); }, -39},
      {"it becomes a root, world pose kept, and the old parent moves", [&] {
         leaf->transform().setParent(nullptr, true);
         other->transform().setPosition({0, 0, 50});
       }, -39},
      // Its local position is now its world one, (-39, 0, 50): below the middle at x 42.
      {"back under the middle, local pose kept, then the top moves and turns back", [&] {
         leaf->transform().setParent(&mid->transform(), false);
         top->transform().setPosition({40, 0, 0});
         top->transform().setRotation(Quat::identity());
       }, 3},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_FLOAT_EQ(leafX(), c.x) << c.what;
  }
}

TEST(PhysicsQueries, DisabledAndInactiveCollidersAreNotHit) {
  auto w = makeWorld();
  PhysicsSystem& p = physics(*w);
  GameObject* box = makeBox(*w, "Box", {0, 0, 5}, {1, 1, 1});
  auto* col = box->getComponent<BoxCollider>();
  col->setEnabled(false);
  EXPECT_FALSE(p.raycast({0, 0, 0}, {0, 0, 1}));
  col->setEnabled(true);
  EXPECT_TRUE(p.raycast({0, 0, 0}, {0, 0, 1}));
  box->setActive(false);
  EXPECT_FALSE(p.raycast({0, 0, 0}, {0, 0, 1}));
  box->setActive(true);
  EXPECT_TRUE(p.raycast({0, 0, 0}, {0, 0, 1}));
  w->destroyImmediate(box);
  EXPECT_FALSE(p.raycast({0, 0, 0}, {0, 0, 1}));
}

TEST(PhysicsQueries, OverlapSphereHonoursMaskAndTriggers) {
  auto w = makeWorld();
  PhysicsSystem& p = physics(*w);
  makeBox(*w, "Near", {1.2f, 0, 0}, {1, 1, 1}, 0);
  makeBox(*w, "NearTrigger", {-1.2f, 0, 0}, {1, 1, 1}, 0, false, true);
  makeBox(*w, "NearLayer1", {0, 1.2f, 0}, {1, 1, 1}, 1);
  makeBox(*w, "Far", {5, 0, 0}, {1, 1, 1}, 0);
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject().name());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(p.overlapSphere({0, 0, 0}, 1.0f)), (std::vector<std::string>{"Near", "NearLayer1", "NearTrigger"}));
  EXPECT_EQ(names(p.overlapSphere({0, 0, 0}, 1.0f, -3, QueryTriggers::Ignore)), (std::vector<std::string>{"Near"}));
  EXPECT_TRUE(p.overlapSphere({0, 0, 0}, 0.5f).empty());
}

TEST(PhysicsQueries, SceneBlockSetsAndResetsTheSettings) {
  auto w = makeWorld();
  PhysicsSystem& p = physics(*w);
  p.sceneBuilt(Json::parse(R"({"physics": {"gravity": [0, -20, 1], "queriesHitTriggers": false}})"));
  EXPECT_EQ(p.gravity, (Vec3{0, -20, 1}));
  EXPECT_FALSE(p.queriesHitTriggers);
  p.sceneBuilt(Json::object());
  EXPECT_EQ(p.gravity, (Vec3{0, -9.81f, 0}));
  EXPECT_TRUE(p.queriesHitTriggers);
  // Malformed values are reported and leave the defaults.
  w->log().takeNew();
  p.sceneBuilt(Json::parse(R"({"physics": {"gravity": [0, "down"], "queriesHitTriggers": 1}})"));
  EXPECT_EQ(p.gravity, (Vec3{0, -9.81f, 0}));
  EXPECT_TRUE(p.queriesHitTriggers);
  EXPECT_EQ(w->log().takeNew().size(), 2u);
}

TEST(PhysicsQueries, StaticBoxFeedsOutwardFacingTriangles) {
  auto w = makeWorld();
  GameObject* floor = makeBox(*w, "Floor", {0, -0.5f, 0}, {4, 1, 4}, 0, true);
  std::vector<Vec3> v;
  std::vector<int> idx;
  floor->getComponent<BoxCollider>()->appendTriangles(v, idx);
  ASSERT_EQ(idx.size(), 36u);
  int upward = 0;
  for (size_t i = 0; i < idx.size(); i += 3) {
    Vec3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
    Vec3 n = Vec3::cross(b - a, c - a);
    EXPECT_GT(Vec3::dot(n, (a + b + c) / 3.0f - Vec3{0, -0.5f, 0}), 0);
    if (n.y > 0 && std::fabs(a.y) < 1e-5f) ++upward;
  }
  EXPECT_EQ(upward, 2);  // the top face, at y = 0
  Bounds b = floor->getComponent<BoxCollider>()->worldBounds();
  EXPECT_NEAR(b.max.y, 0, 1e-5f);
  EXPECT_NEAR(b.min.x, -2, 1e-5f);
}

}  // namespace
}  // namespace outpost::test
