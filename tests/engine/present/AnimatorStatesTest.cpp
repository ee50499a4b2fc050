#include <gtest/gtest.h>

#include "engine/present/Animator.h"
#include "engine/ui/Graphic.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using test::makeWorld;
using test::steps;

std::string setStates(Animator& a, const Json& value) {
  try {
    LoadContext ctx(a.world(), &a.gameObject());
    a.typeInfo().findField("states")->set(a, value, ctx);
    return "";
  } catch (const FieldError& e) {
    return e.what();
  }
}

float pitch(const GameObject* o) {
  float x = o->transform().localEulerAngles().x;
  return x > 180 ? x - 360 : x;
}

// A creature with two parts: a looping walk swings the leg (keyed in rotation only), a strike
// swings the arm and lifts the whole creature a little.
const Json kCreature = Json::parse(R"({
  "walk": {"length": 1, "loop": true, "fade": 0.2,
           "parts": {"Model/Leg": [{"t": 0, "rotation": [0, 0, 0]}, {"t": 0.5, "rotation": [40, 0, 0]},
                                   {"t": 1, "rotation": [0, 0, 0]}]}},
  "strike": {"length": 0.6, "fade": 0.2,
             "parts": {"Model/Arm": [{"t": 0, "rotation": [0, 0, 0]}, {"t": 0.6, "rotation": [80, 0, 0]}],
                       ".": [{"t": 0, "position": [0, 0, 0]}, {"t": 0.6, "position": [0, 0.6, 0]}]}}
})");

class StateTable : public ::testing::Test {
 protected:
  void SetUp() override {
    w = makeWorld();
    root = w->createObject("Creature");
    GameObject* model = w->createObject("Model", root);
    leg = w->createObject("Leg", model);
    arm = w->createObject("Arm", model);
    leg->transform().setLocalPosition({0.2f, 0.4f, 0});
    arm->transform().setLocalRotation(Quat::euler(10, 0, 0));  // its rest pose
    animator = root->addComponent<Animator>();
    ASSERT_EQ(setStates(*animator, kCreature), "");
  }
  std::unique_ptr<World> w;
  GameObject *root = nullptr, *leg = nullptr, *arm = nullptr;
  Animator* animator = nullptr;
};

TEST_F(StateTable, LoopingStateWrapsAndOnlyKeyedChannelsAreWritten) {
  animator->Play("walk");
  steps(*w, 5, 0.05f);  // 0.25 s: past the fade, a quarter into the stride
  EXPECT_NEAR(pitch(leg), 20, 0.5f);
  steps(*w, 20, 0.05f);  // 1.25 s: wrapped round to the same point of the stride
  EXPECT_NEAR(pitch(leg), 20, 0.5f);
  EXPECT_TRUE(animator->isPosing());
  // Position is not keyed: another behaviour may move the leg and the loop leaves it there.
  leg->transform().setLocalPosition({0.3f, 0.4f, 0});
  steps(*w, 3, 0.05f);
  EXPECT_FLOAT_EQ(leg->transform().localPosition().x, 0.3f);
  EXPECT_EQ(animator->state(), "walk");
}

TEST_F(StateTable, CrossFadeBlendsFromThePoseShownAndReturnsUndrivenPartsToRest) {
  animator->Play("walk");
  steps(*w, 10, 0.05f);  // 0.5 s: the leg at 40°
  ASSERT_NEAR(pitch(leg), 40, 0.5f);
  animator->Play("strike");
  EXPECT_NEAR(pitch(leg), 40, 0.5f) << "a fade starts from the pose on screen, no jump";
  steps(*w, 2, 0.05f);  // 0.1 s: half the fade
  // The leg, which strike does not key, is half way back to its rest (0°); the arm half way
  // from its rest (10°) to the clip's value at 0.1 s (80 × 0.1 / 0.6 ≈ 13.3°).
  EXPECT_NEAR(pitch(leg), 20, 1.0f);
  EXPECT_NEAR(pitch(arm), 11.7f, 1.0f);
  steps(*w, 2, 0.05f);  // fade over
  EXPECT_NEAR(pitch(leg), 0, 0.1f);
  EXPECT_NEAR(pitch(arm), 80 * 0.2f / 0.6f, 0.5f);
  steps(*w, 10, 0.05f);  // the clip has ended: its last pose holds and nothing is written
  EXPECT_NEAR(pitch(arm), 80, 0.1f);
  EXPECT_NEAR(root->transform().localPosition().y, 0.6f, 1e-4f);
  EXPECT_FALSE(animator->isPosing());
  arm->transform().setLocalRotation(Quat{});
  steps(*w, 2, 0.05f);
  EXPECT_NEAR(pitch(arm), 0, 0.1f);

  // A state the table lacks is still entered and recorded, and leaves the pose alone.
  animator->Play("Shot");
  steps(*w, 5, 0.05f);
  EXPECT_EQ(animator->state(), "Shot");
  EXPECT_NEAR(root->transform().localPosition().y, 0.6f, 1e-4f);
  EXPECT_EQ(animator->played().back(), "Shot");
}

// The heartbeat indicator's bands: a UI image whose colour and beat follow the state.
TEST(StateTableUi, ImageColourAndScaleFollowTheState) {
  auto w = makeWorld();
  GameObject* pulse = w->createObject("Pulse");
  auto* image = pulse->addComponent<Image>();
  image->color = {1, 1, 1, 1};
  auto* a = pulse->addComponent<Animator>();
  ASSERT_EQ(setStates(*a, Json::parse(R"({
    "pulse": {"length": 1, "loop": true, "fade": 0,
              "parts": {".": [{"t": 0, "color": [0.2, 1, 0.3], "scale": [1, 1, 1]},
                              {"t": 0.1, "scale": [1.2, 1.2, 1]}, {"t": 0.3, "scale": [1, 1, 1]}]}},
    "Pulse_Danger": {"length": 0.4, "loop": true, "fade": 0.2,
                     "parts": {".": [{"t": 0, "color": [1, 0.1, 0.1, 0.9]}]}}
  })")),
            "");
  a->Play("pulse");
  EXPECT_EQ(image->color, (Color{0.2f, 1, 0.3f, 1})) << "without a fade the state shows at once";
  steps(*w, 1, 0.1f);
  EXPECT_NEAR(pulse->transform().localScale().x, 1.2f, 1e-4f);
  a->Play("Pulse_Danger");
  steps(*w, 1, 0.1f);
  EXPECT_NEAR(image->color.r, 0.6f, 1e-3f);  // half way through the fade
  EXPECT_NEAR(pulse->transform().localScale().x, 1.1f, 1e-3f) << "the beat fades back to rest";
  steps(*w, 2, 0.1f);
  EXPECT_EQ(image->color, (Color{1, 0.1f, 0.1f, 0.9f}));
  EXPECT_NEAR(pulse->transform().localScale().x, 1.0f, 1e-4f);
}

TEST(StateTableFormat, RoundTripsAndBadTablesAreRefusedWhole) {
  auto w = makeWorld();
  auto* a = w->createObject("A")->addComponent<Animator>();
  ASSERT_EQ(setStates(*a, kCreature), "");
  const Json back = a->typeInfo().findField("states")->get(*a);
  EXPECT_EQ(back["strike"]["length"], Json(0.6f));
  EXPECT_EQ(back["walk"]["loop"], Json(true));
  EXPECT_TRUE(back["strike"]["parts"].contains(""));
  auto kept = a->states;
  struct Bad {
    const char* json;
    const char* says;
  } bad[] = {
      {R"({"s": {"parts": {"X": [{"t": 0, "colour": [1, 0, 0]}]}}})", "unknown key \"colour\""},
      {R"({"s": {"length": 0.5, "parts": {"X": [{"t": 1, "position": [0, 0, 0]}]}}})", "beyond the length"},
      {R"({"s": {"fade": -1, "parts": {}}})", "fade"},
      {R"({"s": {"parts": {"X": [{"t": 0, "color": [1, 0]}]}}})", "color"},
      {R"({"s": {"loop": 1}})", "loop"},
      {R"(["s"])", "object of states"},
  };
  for (const Bad& b : bad) {
    const std::string err = setStates(*a, Json::parse(b.json));
    EXPECT_NE(err.find(b.says), std::string::npos) << b.json << " -> " << err;
    EXPECT_EQ(a->states, kept) << b.json;
  }
  EXPECT_EQ(setStates(*a, nullptr), "");
  EXPECT_EQ(a->states, nullptr);

  // A table in a file of its own below the content root; one the root lacks shows nothing
  // (with a warning, as a missing sound does), and a path out of the root is refused.
  ASSERT_EQ(setStates(*a, "animations/pulse.json"), "");
  ASSERT_NE(a->states, nullptr);
  EXPECT_TRUE(a->states->count("Pulse_Danger"));
  EXPECT_EQ(setStates(*a, "animations/none.json"), "");
  EXPECT_EQ(a->states, nullptr);
  bool warned = false;
  for (const auto& e : w->log().entries()) warned |= e.text.find("animations/none.json") != std::string::npos;
  EXPECT_TRUE(warned);
  EXPECT_NE(setStates(*a, "../content/animations/pulse.json").find("not a path below"), std::string::npos);
}

}  // namespace
}  // namespace outpost
