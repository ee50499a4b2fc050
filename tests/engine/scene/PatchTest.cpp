// Patches: a scene changes objects that its included files define, without copying them.
#include "tests/engine/scene/SceneFixture.h"

namespace outpost::scenetest {
namespace {

TEST_F(SceneTest, PatchesChangeIncludedObjectsInPlace) {
  // The patched objects come from first.json. Each patch reaches its object by absolute path and
  // states just what changes: flags and position, a new child, or a component's fields.
  SceneResult r = loadJson(R"({"format": 1, "name": "patched", "include": ["first.json"],
    "objects": [{"name": "Extra"}],
    "patches": [
      {"path": "/Player", "active": false, "position": [5, 0, 2], "components": [{"type": "Holder", "count": 9}]},
      {"path": "/Store/Shelf", "active": true, "children": [{"name": "Box"}]},
      {"path": "/Store", "components": [{"type": "Marker", "value": 4}]}]})");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(at("/Player")->activeSelf());
  EXPECT_EQ(at("/Player")->transform().position(), (Vec3{5, 0, 2}));
  // The component is overridden by type: its other fields stay as the included file set them.
  EXPECT_EQ(comp<Holder>("/Player").count, 9);
  EXPECT_EQ(comp<Holder>("/Player").target.get(), at("/Store/Shelf"));
  EXPECT_EQ(at("/Player")->tag(), "Player");
  // The shelf is not active when first.json is loaded alone, so this flag comes from the patch.
  EXPECT_TRUE(at("/Store/Shelf")->activeSelf());
  EXPECT_NE(at("/Store/Shelf/Box"), nullptr);
  EXPECT_FLOAT_EQ(comp<Marker>("/Store").value, 4);
  // The patch for this object names a Marker only; the Holder beside it keeps its included label.
  EXPECT_EQ(comp<Holder>("/Store").label, "store");
}

TEST_F(SceneTest, ABadPatchRefusesTheScene) {
  struct Case { const char* patch; const char* says; };
  // A patch must have an absolute path to an existing object, and may neither rename that object
  // nor hold an unknown key; each case breaks one of these rules.
  const Case cases[] = {
      {R"({"path": "/Nobody", "active": false})", "no object at '/Nobody'"},
      {R"({"path": "/Store/Shelf[1]", "active": false})", "no object at '/Store/Shelf[1]'"},
      {R"({"path": "Store", "active": false})", "expected an absolute path"},
      {R"({"active": false})", "a patch needs a \"path\""},
      {R"({"path": "/Store", "name": "Shop"})", "cannot rename"},
      {R"({"path": "/Store", "colour": 1})", "unknown key 'colour'"},
  };
  for (const Case& c : cases) {
    // The scene holds a single patch, so the error must point at index 0.
    SceneResult r = loadJson(std::string(R"({"format": 1, "include": ["first.json"], "patches": [)") + c.patch + "]}");
    EXPECT_FALSE(r.ok) << c.patch;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("/patches/0"), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace outpost::scenetest
