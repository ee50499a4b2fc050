/*
 * Checks quality levels and render components, each test on a World of its own. The quality tests
 * switch levels through the World and read them back through QualitySettings, then put broken JSON
 * in a scratch content folder and look at the log and the fallback levels. The render tests set
 * fields by reflection, switch objects and components on and off to watch the RenderRegistry
 * lists, and step the world in fixed slices to time a particle burst.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/present/QualitySettings.h"
#include "engine/present/RenderComponents.h"
#include "engine/present/RenderRegistry.h"
#include "tests/support/Headless.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using test::makeWorld;
using test::ScratchDir;
using test::steps;

TEST(Quality, ReadsTheProjectLevelsAndClampsTheIndex) {
  auto w = makeWorld();
  auto& q = w->require<QualitySettings>();
  std::vector<std::string> names;
  for (const auto& l : q.levels()) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}));
  // The built-in levels are six as well, so a matching list alone would not prove that the project
  // file was accepted; a log line about quality would give a refusal away.
  for (const auto& e : w->log().entries()) EXPECT_EQ(e.text.find("quality"), std::string::npos) << e.text;

  struct Case {
    int set;
    int index;
  };
  // With six levels, a request past either end lands on that end: 9 gives 5 and -3 gives 0.
  for (auto c : {Case{2, 2}, Case{5, 5}, Case{9, 5}, Case{-3, 0}}) {
    w->setQualityLevel(c.set);
    EXPECT_EQ(q.levelIndex(), c.index) << c.set;
    EXPECT_EQ(q.current().name, names[static_cast<size_t>(c.index)]);
  }
  w->setQualityLevel(0);
  EXPECT_FALSE(q.current().shadows);
  w->setQualityLevel(5);
  EXPECT_TRUE(q.current().shadows);
  EXPECT_FLOAT_EQ(q.current().resolutionScale, 1.0f);
}

TEST(Quality, BrokenFilesAreNamedInTheLogAndTheBuiltInLevelsServe) {
  // A folder of its own: two test runs on one machine never share the file.
  const ScratchDir scratch{"outpost-quality"};
  const auto& dir = scratch.path();
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"{\"levels\": [", "parse"},
      {"{\"levels\": []}", "levels: expected a non-empty array"},
      {"{\"levels\": [{\"name\": \"A\", \"shadows\": 1}]}", "levels[0].shadows: expected a bool"},
      {"{\"levels\": [{\"name\": \"A\", \"resolutionScale\": 0}]}", "levels[0].resolutionScale"},
      {"{\"levels\": [{\"shadows\": true}]}", "levels[0]: missing \"name\""},
      {"{\"levels\": [{\"name\": \"A\"}], \"fog\": 1}", "unknown key \"fog\""},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // makeWorld runs; each pass overwrites the previous case.
    std::ofstream(dir / "quality.json") << c.text;
    auto w = makeWorld(dir.string());
    auto& q = w->require<QualitySettings>();
    EXPECT_EQ(q.levels().size(), 6u) << c.text;
    // Stops the test here, because back() on an empty log would be undefined.
    ASSERT_FALSE(w->log().entries().empty()) << c.text;
    const auto& e = w->log().entries().back();
    EXPECT_EQ(e.level, LogLevel::Error);
    EXPECT_NE(e.text.find("quality.json"), std::string::npos);
    EXPECT_NE(e.text.find(c.error), std::string::npos) << e.text;
  }
}

// Sets a field as a scene file would; returns the error text, empty on success.
std::string setField(Component& c, const char* field, const Json& value) {
  // Only a FieldError becomes text; any other exception goes on to the test. The name must be a
  // reflected field of the component's type, as the lookup result is used directly.
  try {
    LoadContext ctx(c.world(), &c.gameObject());
    c.typeInfo().findField(field)->set(c, value, ctx);
    return "";
  } catch (const FieldError& e) {
    return e.what();
  }
}

TEST(RenderData, NamedValuesAreCheckedWhenSet) {
  auto w = makeWorld();
  GameObject* o = w->createObject("Thing");
  auto* light = o->addComponent<Light>();
  auto* mesh = o->addComponent<MeshRenderer>();
  auto* text = o->addComponent<TextMesh>();
  struct Case {
    Component* c;
    const char* field;
    Json value;
    bool ok;
  };
  // For each field the accepted value comes before the refused one, so the checks after the loop
  // also show that a refusal keeps the earlier value: shape is still "capsule" after "Cube" was
  // tried.
  const Case cases[] = {
      {light, "lightType", "Point", true}, {light, "lightType", "Spot", false},    {mesh, "shape", "capsule", true},
      {mesh, "shape", "Cube", false},      {text, "anchor", "MiddleCenter", true}, {text, "anchor", "Centre", false},
  };
  for (const auto& c : cases) {
    const std::string err = setField(*c.c, c.field, c.value);
    EXPECT_EQ(err.empty(), c.ok) << c.field << " " << c.value << ": " << err;
    if (!c.ok) {
      EXPECT_NE(err.find("is not one of"), std::string::npos);
    }
  }
  EXPECT_FALSE(light->isDirectional());
  EXPECT_EQ(mesh->shape(), "capsule");
  EXPECT_EQ(text->anchor(), "MiddleCenter");
}

TEST(RenderData, RegistryListsWhatIsActiveAndEnabled) {
  auto w = makeWorld();
  auto& reg = w->require<RenderRegistry>();
  GameObject* a = w->createObject("A");
  GameObject* b = w->createObject("B");
  auto* ma = a->addComponent<MeshRenderer>();
  auto* mb = b->addComponent<MeshRenderer>();
  auto* t = b->addComponent<TextMesh>();
  EXPECT_EQ(reg.meshes(), (std::vector<MeshRenderer*>{ma, mb}));
  // Two ways out of the lists: the inactive object takes both of its components with it, while the
  // disabled component leaves although its object stays active.
  b->setActive(false);
  ma->setEnabled(false);
  EXPECT_TRUE(reg.meshes().empty());
  EXPECT_TRUE(reg.texts().empty());
  b->setActive(true);
  EXPECT_EQ(reg.texts(), (std::vector<TextMesh*>{t}));
  w->destroy(b);
  steps(*w, 1);
  EXPECT_TRUE(reg.texts().empty());
  // The other mesh is still disabled from above, so destroying b is enough to empty this list.
  EXPECT_TRUE(reg.meshes().empty());
}

TEST(RenderData, ParticleBurstRunsForItsDurationAndCountsPlays) {
  auto w = makeWorld();
  GameObject* o = w->createObject("Muzzle");
  auto* p = o->addComponent<ParticleSystem>();
  p->duration = 0.5f;
  // Starting by name has to count like the direct call further down; together they make the two
  // plays.
  w->invoke(*o, "ParticleSystem.Play", {});
  EXPECT_TRUE(p->isPlaying());
  steps(*w, 1, 0.25f);
  EXPECT_TRUE(p->isPlaying());
  p->Play();  // a new shot restarts the burst
  steps(*w, 1, 0.25f);
  // Half a second has passed since the first play, which would have ended it, but only 0.25 since
  // the restart; the next step reaches 0.5 and the burst stops.
  EXPECT_TRUE(p->isPlaying());
  steps(*w, 1, 0.25f);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->playCount(), 2);
  EXPECT_EQ(p->history().takeUnread(), (std::vector<uint64_t>{0, 1}));

  // A play on an inactive object is not counted, so the total stays at 2.
  o->setActive(false);
  p->Play();
  EXPECT_EQ(p->playCount(), 2);
}

}  // namespace
}  // namespace outpost
