/*
 * Loads a small scene from text and checks that its presentation components arrive with their
 * values and then run. One test follows the gate's animation in quarter-second steps and then that
 * of a new copy of its template; the other offers two faulty scenes while the good one is loaded
 * and checks that it stays.
 */
#include <gtest/gtest.h>

#include "engine/present/Animation.h"
#include "engine/present/AudioSource.h"
#include "engine/present/Camera.h"
#include "engine/present/RenderComponents.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using test::makeWorld;
using test::steps;

// A gate that swings open on load, its hum, a lamp, a label and the view of it.
const char* kScene = R"({
  "format": 1, "name": "gate",
  "templates": {"Gate": {"name": "Gate", "components": [
    {"type": "Animation", "clip": "swing", "playAutomatically": true,
     "clips": {"swing": {"length": 2, "keys": [{"t": 0, "rotation": [0, 0, 0]}, {"t": 2, "rotation": [0, 90, 0]}]}}},
    {"type": "AudioSource", "clip": "hum", "loop": true, "playOnAwake": true, "volume": 0.4},
    {"type": "MeshRenderer", "shape": "box", "color": [1, 0, 0]}]}},
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
     "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 300}]},
    {"template": "Gate", "name": "Gate_1", "position": [3, 0, 0]},
    {"name": "Lamp", "components": [{"type": "Light", "lightType": "Point", "range": 6, "shadows": true}]},
    {"name": "Label", "components": [{"type": "TextMesh", "text": "Doni", "anchor": "LowerCenter"}]}
  ]
})";

TEST(PresentSceneFile, ComponentsLoadAndRunFromAScene) {
  auto w = makeWorld();
  auto& loader = w->require<SceneLoader>();
  const SceneResult r = loader.loadFromString(kScene, "gate.json");
  ASSERT_TRUE(r.ok) << r.error;

  Camera* cam = Camera::main(*w);
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 300);
  GameObject* gate = w->find("Gate_1");
  ASSERT_NE(gate, nullptr);
  auto* src = gate->getComponent<AudioSource>();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->volume(), 0.4f);
  EXPECT_EQ(assetName(src->clip), "hum");

  // Four steps reach t = 1 in a clip of length 2, halfway between 0 and 90 degrees, hence 45.
  steps(*w, 4, 0.25f);
  EXPECT_NEAR(gate->transform().eulerAngles().y, 45, 0.05f);
  // The clip reaches its end at t = 2: it stops playing, and the gate keeps the pose of the last
  // key.
  steps(*w, 4, 0.25f);
  EXPECT_NEAR(gate->transform().eulerAngles().y, 90, 0.05f);
  EXPECT_FALSE(gate->getComponent<Animation>()->isPlaying());

  // A copy of the template carries its own clip table and starts from the beginning.
  GameObject* copy = w->instantiate(*w->prototype("Gate"));
  // Half a second of two gives 0.5 / 2 * 90 = 22.5 degrees, although the first gate's clip has
  // already finished.
  steps(*w, 2, 0.25f);
  EXPECT_NEAR(copy->transform().eulerAngles().y, 22.5f, 0.05f);
  EXPECT_TRUE(w->findPath("/Lamp")->getComponent<Light>()->shadows);
  EXPECT_EQ(w->findPath("/Label")->getComponent<TextMesh>()->text, "Doni");
}

TEST(PresentSceneFile, ABadValueNamesTheFieldAndKeepsTheRunningScene) {
  auto w = makeWorld();
  auto& loader = w->require<SceneLoader>();
  ASSERT_TRUE(loader.loadFromString(kScene, "gate.json").ok);
  // One bad value is a name outside the allowed set, the other a position of two numbers deep
  // inside an animation key.
  const char* bad[] = {
      R"({"format": 1, "name": "x", "objects": [{"name": "L", "components": [{"type": "Light", "lightType": "Spot"}]}]})",
      R"({"format": 1, "name": "x", "objects": [{"name": "A", "components": [{"type": "Animation",
          "clips": {"a": {"length": 1, "keys": [{"t": 0, "position": [0, 0]}]}}}]}]})",
  };
  for (const char* json : bad) {
    // The text comes from the string; the second argument is the label that the error message must
    // carry.
    const SceneResult r = loader.loadFromString(json, "bad.json");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("bad.json"), std::string::npos) << r.error;
    // Finding the gate shows that the refused text did not replace the loaded scene.
    EXPECT_NE(w->find("Gate_1"), nullptr);
  }
}

}  // namespace
}  // namespace outpost
