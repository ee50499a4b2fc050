// Agents on a mesh built from a scene's static colliders, driven frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

constexpr float kDt = 1.0f / 60;

class NavAgents : public ::testing::Test {
 protected:
  void SetUp() override {
    world = test::makeWorld();
    nav = world->system<NavSystem>();
    ASSERT_TRUE(nav);
  }

  GameObject* staticBox(const char* name, Vec3 center, Vec3 size) {
    GameObject* o = world->createObject(name);
    o->setStatic(true);
    o->transform().setPosition(center);
    o->addComponent<BoxCollider>()->size = size;
    return o;
  }
  // A 60 m square floor (top at y = 0, edges at ±30) and a few crates away from the x axis.
  void buildLevel() {
    staticBox("Floor", {0, -0.5f, 0}, {60, 1, 60});
    staticBox("Crate1", {0, 1, 8}, {2, 2, 2});
    staticBox("Crate2", {-12, 1, -8}, {3, 2, 3});
    staticBox("Crate3", {15, 1, 10}, {2, 2, 2});
    ASSERT_TRUE(nav->rebuild());
  }
  NavMeshAgent* agent(const char* name, Vec3 at, float speed = 3.5f) {
    GameObject* o = world->createObject(name);
    o->transform().setPosition(at);
    auto* a = o->addComponent<NavMeshAgent>();
    a->speed = speed;
    return a;
  }
  Vec3 pos(NavMeshAgent* a) const { return a->transform().position(); }

  std::unique_ptr<World> world;
  NavSystem* nav = nullptr;
};

TEST_F(NavAgents, StaticCollidersOnlyFeedTheMesh) {
  staticBox("Floor", {0, -0.5f, 0}, {60, 1, 60});
  // A moving box, a trigger, a disabled collider and an inactive object stand where the
  // pillar would be: none of them carves the floor.
  GameObject* moving = world->createObject("Moving");
  moving->transform().setPosition({10, 1, 0});
  moving->addComponent<BoxCollider>()->size = {2, 2, 2};
  staticBox("Trigger", {-10, 1, 0}, {2, 2, 2})->getComponent<BoxCollider>()->isTrigger = true;
  staticBox("Disabled", {0, 1, 10}, {2, 2, 2})->getComponent<BoxCollider>()->setEnabled(false);
  staticBox("Hidden", {0, 1, -10}, {2, 2, 2})->setActive(false);
  staticBox("Pillar", {0, 1, 0}, {2, 2, 2});
  ASSERT_TRUE(nav->rebuild());
  for (Vec3 p : {Vec3{10, 0, 0}, Vec3{-10, 0, 0}, Vec3{0, 0, 10}, Vec3{0, 0, -10}}) {
    auto q = nav->closestPoint(p);
    ASSERT_TRUE(q);
    EXPECT_LT(Vec3::distance(*q, p), 0.2f) << p.x << "," << p.z;
  }
  auto q = nav->closestPoint({0, 0, 0});
  ASSERT_TRUE(q);
  EXPECT_GT(Vec3::distance(*q, {0, 0, 0}), 1.0f);
}

TEST_F(NavAgents, ReachesADestinationTwentyMetresAwayInAboutDistanceOverSpeed) {
  buildLevel();
  NavMeshAgent* a = agent("Walker", {-10, 0, 0}, 4);
  a->SetDestination({10, 0, 0});
  int frames = 0;
  float closest = 1e9f;
  while (frames < 60 * 20 && Vec3::distance(pos(a), {10, 0, 0}) > 0.2f) {
    world->step(kDt);
    ++frames;
    if (frames == 60) {
      // Walking along +x, turned to face its way, with a path to the end.
      EXPECT_TRUE(a->hasPath());
      EXPECT_TRUE(a->isOnNavMesh());
      EXPECT_NEAR(a->velocity().x, 4, 0.3f);
      EXPECT_GT(a->transform().forward().x, 0.95f);
      EXPECT_NEAR(a->remainingDistance(), 20 - 1 * 4 + 0.25f, 0.75f);
    }
    closest = std::min(closest, Vec3::distance(pos(a), {10, 0, 0}));
  }
  const float seconds = frames * kDt;
  EXPECT_GT(seconds, 20.0f / 4);
  EXPECT_LT(seconds, 20.0f / 4 + 1.5f);
  EXPECT_NEAR(pos(a).y, 0, 0.25f);
  // Once there it stays there.
  test::steps(*world, 60);
  EXPECT_LT(Vec3::distance(pos(a), {10, 0, 0}), 0.2f);
  EXPECT_LT(a->velocity().magnitude(), 0.2f);
}

TEST_F(NavAgents, SpeedZeroHoldsItWhereItStandsAndSpeedResumesThePath) {
  buildLevel();
  NavMeshAgent* a = agent("Walker", {-10, 0, 0}, 4);
  a->SetDestination({10, 0, 0});
  test::steps(*world, 60, kDt);
  a->speed = 0;
  world->step(kDt);
  const Vec3 held = pos(a);
  test::steps(*world, 120, kDt);
  EXPECT_EQ(pos(a), held);
  EXPECT_EQ(a->velocity(), Vec3{});
  a->speed = 4;
  test::steps(*world, 60 * 5, kDt);
  EXPECT_LT(Vec3::distance(pos(a), {10, 0, 0}), 0.2f);
}

TEST_F(NavAgents, FollowsATargetSetAsDestinationEveryFrame) {
  buildLevel();
  NavMeshAgent* a = agent("Hunter", {-20, 0, -20}, 3.5f);
  a->stoppingDistance = 1;
  // The prey runs round a 10 m circle at 2 m/s; the hunter is re-aimed every frame.
  float nearest = 1e9f, farthest = 0;
  for (int f = 0; f < 60 * 25; ++f) {
    const float t = f * kDt;
    const Vec3 prey{10 * std::cos(t * 0.2f), 0, 10 * std::sin(t * 0.2f)};
    a->destination = prey;
    world->step(kDt);
    if (f >= 60 * 20) {
      const float gap = Vec3::distance(pos(a), prey);
      nearest = std::min(nearest, gap);
      farthest = std::max(farthest, gap);
    }
  }
  // Caught up and keeping up, a little beyond its stopping distance, never on the prey's heels.
  EXPECT_LT(farthest, 2.0f);
  EXPECT_GT(nearest, 0.9f);
}

TEST_F(NavAgents, DestinationOffTheMeshLeadsToItsNearestPoint) {
  buildLevel();
  struct Case {
    Vec3 destination;
    Vec3 end;  // the nearest point of the mesh
  };
  // Past the floor's edge (x = 30; the mesh stops about a radius short of it); high above
  // the floor.
  for (const Case& c : {Case{{45, 0, 0}, {29.3f, 0, 0}}, Case{{0, 5, -3}, {0, 0, -3}}}) {
    NavMeshAgent* a = agent("Seeker", {0, 0, 0}, 5);
    a->SetDestination(c.destination);
    test::steps(*world, 60 * 10, kDt);
    EXPECT_LT(Vec3::distance(a->pathEnd(), c.end), 0.3f) << c.destination.x;
    // The crowd keeps an agent's radius clear of the mesh's rim, so it halts just inside.
    EXPECT_LT(Vec3::distance(pos(a), a->pathEnd()), 0.5f) << c.destination.x;
    world->destroyImmediate(&a->gameObject());
  }
  NavMeshAgent* a = agent("Seeker", {0, 0, 0}, 5);
  a->SetDestination({0, 1, 8});  // inside Crate1 (2 m wide): it ends beside the crate
  test::steps(*world, 60 * 5, kDt);
  const Vec3 p = pos(a);
  EXPECT_GT(std::max(std::fabs(p.x), std::fabs(p.z - 8)), 1.3f);
  EXPECT_LT(Vec3::distance(p, {0, 0, 8}), 2.2f);
}

TEST_F(NavAgents, WithoutAMeshTheSceneLogsOnceAndAgentsStandStill) {
  NavMeshAgent* a = agent("Walker", {1, 2, 3});
  a->SetDestination({10, 0, 0});
  EXPECT_FALSE(nav->rebuild());
  int lines = 0;
  for (const auto& e : world->log().entries()) lines += e.text.find("no navigation mesh") != std::string::npos;
  EXPECT_EQ(lines, 1);
  test::steps(*world, 120, kDt);
  EXPECT_EQ(pos(a), (Vec3{1, 2, 3}));
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->velocity(), Vec3{});
  // Stop, ResetPath and Warp are safe without a mesh.
  a->Stop();
  a->ResetPath();
  EXPECT_FALSE(a->Warp({4, 0, 4}));
  EXPECT_EQ(pos(a), (Vec3{4, 0, 4}));
}

TEST_F(NavAgents, TimeScaleZeroFreezesAgents) {
  buildLevel();
  NavMeshAgent* a = agent("Walker", {-10, 0, 0}, 4);
  a->SetDestination({10, 0, 0});
  test::steps(*world, 30, kDt);
  const Vec3 before = pos(a);
  world->setTimeScale(0);
  test::steps(*world, 120, kDt);
  EXPECT_EQ(pos(a), before);
  world->setTimeScale(1);
  test::steps(*world, 30, kDt);
  EXPECT_NEAR(pos(a).x - before.x, 2, 0.3f);
}

TEST_F(NavAgents, AHandMoveIsKeptAndTheWalkGoesOnFromThere) {
  buildLevel();
  NavMeshAgent* a = agent("Walker", {-10, 0, 0}, 4);
  a->SetDestination({10, 0, 0});
  test::steps(*world, 30, kDt);
  a->transform().setPosition({0, 0, -20});  // as the console's `set position` does
  world->step(kDt);
  EXPECT_LT(Vec3::distance(pos(a), {0, 0, -20}), 0.2f);
  test::steps(*world, 60 * 7, kDt);
  EXPECT_LT(Vec3::distance(pos(a), {10, 0, 0}), 0.2f);

  // Warp does the same through the agent.
  a->SetDestination({-10, 0, 0});
  EXPECT_TRUE(a->Warp({5, 0, 5}));
  world->step(kDt);
  EXPECT_LT(Vec3::distance(pos(a), {5, 0, 5}), 0.2f);
  test::steps(*world, 60 * 6, kDt);
  EXPECT_LT(Vec3::distance(pos(a), {-10, 0, 0}), 0.2f);
}

TEST_F(NavAgents, RemovedOrDisabledAgentLeavesItsObjectWhereItStood) {
  buildLevel();
  for (bool remove : {true, false}) {
    NavMeshAgent* a = agent("Walker", {-10, 0, 0}, 4);
    a->SetDestination({10, 0, 0});
    test::steps(*world, 30, kDt);
    const Vec3 stood = pos(a);
    GameObject& o = a->gameObject();
    if (remove)
      o.removeComponent(a);
    else
      a->setEnabled(false);
    test::steps(*world, 120, kDt);
    EXPECT_EQ(o.transform().position(), stood) << (remove ? "removed" : "disabled");
    if (!remove) {
      EXPECT_FALSE(a->hasPath());
      // Enabled again, it walks when given a destination.
      a->setEnabled(true);
      a->SetDestination({10, 0, 0});
      test::steps(*world, 60 * 6, kDt);
      EXPECT_LT(Vec3::distance(pos(a), {10, 0, 0}), 0.2f);
    }
    world->destroyImmediate(&o);
  }
  EXPECT_EQ(nav->agentCount(), 0u);
}

TEST_F(NavAgents, AgentsWalkingHeadOnPassEachOther) {
  buildLevel();
  NavMeshAgent* a = agent("A", {-10, 0, -2}, 3);
  NavMeshAgent* b = agent("B", {10, 0, -2}, 3);
  a->SetDestination({10, 0, -2});
  b->SetDestination({-10, 0, -2});
  float nearest = 1e9f;
  for (int f = 0; f < 60 * 12; ++f) {
    world->step(kDt);
    nearest = std::min(nearest, Vec3::distance(pos(a), pos(b)));
  }
  EXPECT_GT(nearest, 0.8f);  // two 0.5 m radii, a little overlap allowed while they sidestep
  EXPECT_LT(Vec3::distance(pos(a), {10, 0, -2}), 0.3f);
  EXPECT_LT(Vec3::distance(pos(b), {-10, 0, -2}), 0.3f);
}

TEST_F(NavAgents, StoppingDistanceHaltsShortAndWalksOnWhenTheEndMovesAway) {
  buildLevel();
  NavMeshAgent* a = agent("Walker", {-10, 0, 0}, 4);
  a->stoppingDistance = 2;
  // Re-aimed every frame at the same point, as a pursuer does.
  for (int f = 0; f < 60 * 4; ++f) {
    a->SetDestination({0, 0, 0});
    world->step(kDt);
  }
  EXPECT_NEAR(pos(a).x, -2, 0.3f);
  EXPECT_LE(pos(a).x, -1.9f);
  EXPECT_TRUE(a->hasPath());
  EXPECT_LT(a->velocity().magnitude(), 0.05f);
  // A new end within the stopping distance leaves it standing; one beyond sets it going.
  a->SetDestination({pos(a).x + 1.5f, 0, 0});
  test::steps(*world, 30, kDt);
  EXPECT_LT(a->velocity().magnitude(), 0.05f);
  a->SetDestination({10, 0, 0});
  test::steps(*world, 60 * 4, kDt);
  EXPECT_NEAR(pos(a).x, 8, 0.3f);
  EXPECT_LE(pos(a).x, 8.1f);
}

TEST_F(NavAgents, ACrowdLargerThanTheFirstRoomStillWalks) {
  buildLevel();
  // 150 agents outgrow the crowd's first 128 places; the ones placed before it grew keep
  // their paths.
  std::vector<NavMeshAgent*> pack;
  for (int i = 0; i < 150; ++i) {
    pack.push_back(agent("Pack", {-25.0f + (i % 10) * 1.5f, 0, -25.0f + (i / 10) * 1.5f}, 3));
    pack.back()->SetDestination({20, 0, 20});
    if (i == 60) world->step(kDt);
  }
  test::steps(*world, 60, kDt);
  int moving = 0;
  for (NavMeshAgent* a : pack) moving += a->isOnNavMesh() && a->hasPath() && a->velocity().magnitude() > 1;
  EXPECT_EQ(moving, 150);
}

TEST_F(NavAgents, StopHaltsAtOnceAndResetPathBrakes) {
  buildLevel();
  NavMeshAgent* a = agent("A", {-10, 0, 0}, 4);
  NavMeshAgent* b = agent("B", {-10, 0, 5}, 4);
  a->SetDestination({10, 0, 0});
  b->SetDestination({10, 0, 5});
  test::steps(*world, 60, kDt);
  const Vec3 pa = pos(a), pb = pos(b);
  a->Stop();
  b->ResetPath();
  EXPECT_FALSE(a->hasPath());
  EXPECT_FALSE(b->hasPath());
  test::steps(*world, 60, kDt);
  EXPECT_LT(Vec3::distance(pos(a), pa), 0.1f);
  // Braking from 4 m/s at 8 m/s² covers about a metre.
  EXPECT_GT(Vec3::distance(pos(b), pb), 0.5f);
  EXPECT_LT(Vec3::distance(pos(b), pb), 1.5f);
  EXPECT_LT(b->velocity().magnitude(), 0.05f);
}

TEST(NavScene, LoadedSceneBuildsItsMeshFromItsStaticObjectsAndAgentsWalk) {
  auto world = test::makeWorld();
  auto* loader = world->system<SceneLoader>();
  ASSERT_TRUE(loader);
  SceneResult r = loader->loadFromString(R"({
    "format": 1, "name": "navtest",
    "navigation": {"agentRadius": 0.6, "agentHeight": 1.8},
    "objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
      {"name": "Monster", "position": [-8, 0, 0],
       "components": [{"type": "NavMeshAgent", "speed": 4, "destination": [8, 0, 0]}]}
    ]})",
                                         "navtest.json");
  ASSERT_TRUE(r.ok) << r.error;
  auto* nav = world->system<NavSystem>();
  ASSERT_TRUE(nav->mesh());
  EXPECT_FLOAT_EQ(nav->settings().agentRadius, 0.6f);
  GameObject* m = world->find("Monster");
  ASSERT_TRUE(m);
  test::steps(*world, 60 * 5, kDt);
  EXPECT_LT(Vec3::distance(m->transform().position(), {8, 0, 0}), 0.2f);

  // A copy of an agent that was given a destination goes there too; a copy of one that was
  // never given one stays put.
  // The operations answer by name, as the console and bindings call them.
  world->invoke(*m, "NavMeshAgent.ResetPath", {});
  EXPECT_EQ(world->invoke(*m, "NavMeshAgent.Warp", {Json::array({-8, 0, 10})}), Json(true));
  auto* ma = m->getComponent<NavMeshAgent>();
  EXPECT_EQ(ma->typeInfo().findField("hasPath")->get(*ma), Json(false));
  GameObject* still = world->createObject("Still");
  still->addComponent<NavMeshAgent>();
  GameObject* copy = world->instantiate(*still, Vec3{0, 0, 5}, Quat{});
  GameObject* second = world->instantiate(*m, Vec3{0, 0, -5}, Quat{});
  test::steps(*world, 60 * 4, kDt);
  EXPECT_LT(Vec3::distance(copy->transform().position(), {0, 0, 5}), 0.01f);
  EXPECT_LT(Vec3::distance(second->transform().position(), {8, 0, 0}), 0.2f);
}

}  // namespace
}  // namespace outpost
