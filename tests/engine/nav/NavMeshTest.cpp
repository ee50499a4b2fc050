// The mesh builder on plain triangle soups, and the navigation block of a scene file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/nav/NavMesh.h"

namespace outpost {
namespace {

float pathLength(const std::vector<Vec3>& path) {
  float d = 0;
  for (size_t i = 1; i < path.size(); ++i) d += Vec3::distance(path[i - 1], path[i]);
  return d;
}

// A 40 m square floor with a wall across x = 0 that leaves a gap at z > 14 (the floor runs
// to z = 20), and a 4 m pillar off to the side.
NavGeometry walledFloor() {
  NavGeometry g;
  g.addGround({0, 0, 0}, 40, 40);
  g.addBox({0, 1.5f, -4}, {1, 3, 36});
  g.addBox({-10, 2, 10}, {4, 4, 4});
  return g;
}

TEST(NavMeshBuild, TiledMeshKeepsObstaclesOutAndPathsGoRoundThem) {
  std::string error;
  auto mesh = NavMesh::build(walledFloor(), NavSettings{}, error);
  ASSERT_TRUE(mesh) << error;
  // 40 m at 0.3 m cells and 48 cells a tile: 3 tiles a side.
  EXPECT_EQ(mesh->tileCount(), 9);
  EXPECT_GT(mesh->polygonCount(), 9);

  // Inside the pillar's footprint there is no floor to stand on; the nearest walkable point
  // is at least the agent radius outside it.
  auto inPillar = mesh->closestPoint({-10, 0, 10});
  ASSERT_TRUE(inPillar);
  const float outside = std::max(std::fabs(inPillar->x + 10), std::fabs(inPillar->z - 10));
  EXPECT_GE(outside, 2.0f + 0.4f);
  EXPECT_NEAR(inPillar->y, 0, 0.05f);
  // The pillar's top (4 m up, 4 m wide) is walkable ground of its own.
  auto onTop = mesh->nearestPoint({-10, 4, 10}, {1, 1, 1});
  ASSERT_TRUE(onTop);
  EXPECT_NEAR(onTop->y, 4, 0.05f);

  // From one side of the wall to the other the walk goes through the gap.
  auto path = mesh->findPath({-5, 0, -10}, {5, 0, -10});
  ASSERT_GE(path.size(), 3u);
  EXPECT_NEAR(path.front().x, -5, 0.1f);
  EXPECT_NEAR(path.back().x, 5, 0.1f);
  EXPECT_GT(pathLength(path), 2 * std::sqrt(25.0f + 24.0f * 24.0f) - 1);
  bool throughGap = false;
  for (const Vec3& c : path) throughGap |= c.z > 14;
  EXPECT_TRUE(throughGap);
}

TEST(NavMeshBuild, WindingOfSolidsDoesNotMatter) {
  // The same slab given inside out: appendSolid turns it round, so the top stays walkable.
  NavGeometry outward, inward;
  outward.addBox({0, -0.5f, 0}, {20, 1, 20});
  inward.addBox({0, -0.5f, 0}, {20, 1, 20});
  for (size_t i = 0; i < inward.indices.size(); i += 3) std::swap(inward.indices[i + 1], inward.indices[i + 2]);
  NavGeometry reread;
  reread.appendSolid(inward.vertices, inward.indices);

  std::string e1, e2;
  auto a = NavMesh::build(outward, NavSettings{}, e1);
  auto b = NavMesh::build(reread, NavSettings{}, e2);
  ASSERT_TRUE(a) << e1;
  ASSERT_TRUE(b) << e2;
  EXPECT_EQ(a->polygonCount(), b->polygonCount());
  auto p = b->nearestPoint({0, 0, 0}, {1, 1, 1});
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->y, 0, 0.05f);
}

TEST(NavMeshBuild, GeometryWithoutWalkableGroundOrBrokenIsRefusedWithAReason) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    NavGeometry geometry;
    const char* reason;
  };
  NavGeometry wall;  // a vertical sheet: too steep to stand on
  wall.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  wall.indices = {0, 1, 2, 0, 2, 3};
  NavGeometry badIndex;
  badIndex.addGround({0, 0, 0}, 10, 10);
  badIndex.indices.back() = 99;
  NavGeometry badVertex;
  badVertex.addGround({0, 0, 0}, 10, 10);
  badVertex.vertices[0].y = nan;
  NavGeometry tooSmall;  // a 1 m ledge disappears when eroded by a 0.5 m agent radius
  tooSmall.addGround({0, 0, 0}, 0.8f, 0.8f);
  std::vector<Case> cases = {
      {"empty", NavGeometry{}, "no static geometry"}, {"wall", wall, "no walkable surface"},
      {"ledge", tooSmall, "no walkable surface"},     {"index", badIndex, "index out of range"},
      {"nan", badVertex, "not a finite number"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(NavMesh::build(c.geometry, NavSettings{}, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// Recast takes cell counts as ints: settings whose counts would not fit (or would not fit in
// memory) are refused before any conversion.
TEST(NavMeshBuild, CellsFarSmallerThanTheAgentOrTheLevelAreRefused) {
  struct Case {
    const char* name;
    float NavSettings::*field;
    float value;
    const char* reason;
  } cases[] = {
      {"cell size", &NavSettings::cellSize, 1e-30f, "the agent is more than 1024 cells across"},
      {"cell height", &NavSettings::cellHeight, 1e-30f, "cellHeight"},
      {"agent radius", &NavSettings::agentRadius, 1e6f, "the agent is more than 1024 cells across"},
  };
  NavGeometry floor;
  floor.addGround({0, 0, 0}, 10, 10);
  for (const auto& c : cases) {
    NavSettings s;
    s.*c.field = c.value;
    std::string error;
    EXPECT_FALSE(NavMesh::build(floor, s, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  // A tiny agent on tiny cells passes the agent check; the level is then too many tiles wide.
  NavSettings fine;
  fine.cellSize = fine.agentRadius = 1e-30f;
  std::string error;
  EXPECT_FALSE(NavMesh::build(floor, fine, error));
  EXPECT_NE(error.find("too wide"), std::string::npos) << error;

  // Two hundred bytes of scene that used to hold the build for minutes: 2 mm cells in 1024-cell
  // tiles over a 200 m level. Refused before a cell is made.
  NavGeometry wide;
  wide.addGround({0, 0, 0}, 200, 200);
  NavSettings tiny;
  tiny.cellSize = 0.002f;
  tiny.tileSize = 1024;
  EXPECT_FALSE(NavMesh::build(wide, tiny, error));
  EXPECT_NE(error.find("navigation cells, more than 32000000; raise cellSize"), std::string::npos) << error;
}

TEST(NavMeshBuild, ClimbAndSlopeDecideWhatIsReachable) {
  // A 0.3 m step onto a platform: walkable with the default 0.4 m climb, cut off with 0.1 m.
  NavGeometry g;
  g.addGround({0, 0, 0}, 20, 20);
  g.addBox({5, 0.15f, 0}, {6, 0.3f, 6});
  for (float climb : {0.4f, 0.1f}) {
    NavSettings s;
    s.climb = climb;
    std::string error;
    auto mesh = NavMesh::build(g, s, error);
    ASSERT_TRUE(mesh) << error;
    auto path = mesh->findPath({-5, 0, 0}, {5, 0.3f, 0});
    ASSERT_FALSE(path.empty());
    // Heights on a low step are only as fine as the voxels; where the walk ends is what counts.
    const Vec3 end = path.back();
    const bool reached = std::hypot(end.x - 5, end.z) < 0.3f;
    EXPECT_EQ(reached, climb > 0.3f) << "climb " << climb << " ends at " << end.x << ", " << end.z;
  }
}

TEST(NavSettingsParse, ReadsKnownKeysAndKeepsDefaultsForBadOnes) {
  std::vector<std::string> errors;
  NavSettings s =
      NavSettings::parse(Json::parse(R"({"agentRadius": 0.8, "agentHeight": 1.8, "cellSize": 0.25, "cellHeight": 0.1,
                      "climb": 0, "slope": 30, "tileSize": 64})"),
                         errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_FLOAT_EQ(s.agentRadius, 0.8f);
  EXPECT_FLOAT_EQ(s.agentHeight, 1.8f);
  EXPECT_FLOAT_EQ(s.cellSize, 0.25f);
  EXPECT_FLOAT_EQ(s.cellHeight, 0.1f);
  EXPECT_FLOAT_EQ(s.climb, 0);
  EXPECT_FLOAT_EQ(s.slope, 30);
  EXPECT_EQ(s.tileSize, 64);

  struct Bad {
    const char* json;
    const char* message;
  };
  const NavSettings d;
  for (const Bad& b : std::vector<Bad>{{R"({"cellSize": 0})", "navigation.cellSize"},
                                       {R"({"cellSize": -1})", "navigation.cellSize"},
                                       {R"({"agentRadius": "big"})", "navigation.agentRadius: expected a number"},
                                       {R"({"slope": 95})", "navigation.slope"},
                                       {R"({"tileSize": 12.5})", "navigation.tileSize"},
                                       {R"({"tileSize": 2})", "navigation.tileSize"},
                                       {R"({"radius": 1})", "unknown key \"radius\""},
                                       {R"([1, 2])", "expected an object"}}) {
    errors.clear();
    NavSettings got = NavSettings::parse(Json::parse(b.json), errors);
    ASSERT_EQ(errors.size(), 1u) << b.json;
    EXPECT_NE(errors[0].find(b.message), std::string::npos) << errors[0];
    EXPECT_EQ(got.cellSize, d.cellSize);
    EXPECT_EQ(got.agentRadius, d.agentRadius);
    EXPECT_EQ(got.slope, d.slope);
    EXPECT_EQ(got.tileSize, d.tileSize);
  }
}

}  // namespace
}  // namespace outpost
