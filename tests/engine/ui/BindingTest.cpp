/*
 * Checks event bindings: lists of target, call and args, read from JSON, that a control runs when
 * it is pressed, clicked or changed. The world is built from a registry that knows Hub besides the
 * engine types, and setField puts a binding into a control along the loading path. The tests then
 * drive the control by finger, value or console click and compare the strings Hub recorded, so
 * both the order and the arguments of calls show.
 */
#include "engine/Engine.h"
#include "tests/engine/ui/UiFixture.h"

namespace outpost {
namespace {

// A target for bindings: records every call it gets.
class Hub : public Behaviour {
  OUTPOST_COMPONENT(Hub, Behaviour)
 public:
  std::vector<std::string> calls;
};
// The op names are what a binding writes after "Hub.". std::to_string prints a float with six
// decimals, so 1.5 is recorded as "SetSpeed(1.500000)".
void Hub::reflect(TypeBuilder<Hub>& b) {
  b.op("READY", [](Hub& h, std::string s) { h.calls.push_back("READY(" + s + ")"); });
  b.op("fire_nows", [](Hub& h) { h.calls.push_back("fire_nows"); });
  b.op("SetSpeed", [](Hub& h, float v) { h.calls.push_back("SetSpeed(" + std::to_string(v) + ")"); });
  b.op("Level", [](Hub& h, int v) { h.calls.push_back("Level(" + std::to_string(v) + ")"); });
}

const TypeRegistry& typesWithHub() {
  // Filled once, on first use, and kept until the program ends, so it outlives the worlds that the
  // tests build from it.
  static const TypeRegistry r = [] {
    TypeRegistry t;
    registerEngineTypes(t);
    t.add<Hub>();
    return t;
  }();
  return r;
}

std::unique_ptr<World> worldWithHub() {
  auto w = std::make_unique<World>(typesWithHub());
  installEngine(*w, EngineOptions{});
  return w;
}

class BindingTest : public test::UiFixture {
 protected:
  // The world is made before Hub's members here exist, which is why worldWithHub is a free
  // function.
  BindingTest() : test::UiFixture(worldWithHub()) {}
  void SetUp() override {
    test::UiFixture::SetUp();
    // Created without a parent, so bindings reach it as "/Hub".
    hubObject = w->createObject("Hub");
    hub = hubObject->addComponent<Hub>();
  }
  // Sets a field as the scene loader does.
  void setField(Component& c, const std::string& field, const Json& value) {
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its body goes on.
    const FieldInfo* f = c.typeInfo().findField(field);
    ASSERT_NE(f, nullptr) << field;
    f->set(c, value, LoadContext(*w, &c.gameObject()));
  }
  GameObject* hubObject = nullptr;
  Hub* hub = nullptr;
};

// The press comes at Began and the click at Ended, so fire_nows is recorded first although onClick
// is set first. The args list [""] passes one empty string, hence "READY()".
TEST_F(BindingTest, ButtonBindingsWithAndWithoutArgs) {
  Button* b = button("Ready", canvas, {400, 300});
  setField(*b, "onClick", Json::parse(R"([{"target": "/Hub", "call": "Hub.READY", "args": [""]}])"));
  setField(*b, "onPress", Json::parse(R"([{"target": "/Hub", "call": "Hub.fire_nows"}])"));
  finger(0, TouchPhase::Began, {400, 300});
  finger(0, TouchPhase::Ended, {400, 300});
  EXPECT_EQ(hub->calls, (std::vector<std::string>{"fire_nows", "READY()"}));
  // It prints back as it was written.
  EXPECT_EQ(b->typeInfo().findField("onClick")->get(*b),
            Json::parse(R"([{"target": "/Hub", "call": "Hub.READY", "args": [""]}])"));
}

TEST_F(BindingTest, ValueChangedPassesTheNewValueWithoutArgs) {
  GameObject* o = element("Speed", canvas, {400, 300}, {200, 20});
  Slider* s = o->addComponent<Slider>();
  setField(*s, "maxValue", 2.0);
  // Level has its own args, so it gets 3 each time instead of the slider's value.
  setField(*s, "onValueChanged", Json::parse(R"([{"target": "/Hub", "call": "Hub.SetSpeed"},
                                                {"target": "/Hub", "call": "Hub.Level", "args": [3]}])"));
  s->setValue(1.5f);
  s->setValue(1.5f);  // no change, no call
  s->setValue(9.0f);  // clamped to the range
  EXPECT_EQ(hub->calls, (std::vector<std::string>{"SetSpeed(1.500000)", "Level(3)", "SetSpeed(2.000000)", "Level(3)"}));

  // A finger on the slider sets the value from its position along it.
  hub->calls.clear();
  // The slider spans x 300 to 500, so 350 gives (350 - 300) / 200 = 0.25 of the range 0 to 2,
  // which is 0.5.
  finger(0, TouchPhase::Began, {350, 300});  // a quarter along
  EXPECT_FLOAT_EQ(s->value(), 0.5f);
  finger(0, TouchPhase::Moved, {600, 300});  // past the right end
  EXPECT_FLOAT_EQ(s->value(), 2.0f);
  finger(0, TouchPhase::Ended, {600, 300});
  // Two changes, 2 to 0.5 and back to 2, times two bindings; lifting the finger adds none.
  EXPECT_EQ(hub->calls.size(), 4u);
}

TEST_F(BindingTest, BindingsTheTargetCannotAnswerAreRefusedWhenRead) {
  Button* b = button("B", canvas, {400, 300});
  const char* bad[] = {
      R"([{"target": "/Nowhere", "call": "Hub.READY", "args": [""]}])",
      R"([{"target": "/Hub", "call": "Missing.READY", "args": [""]}])",
      R"([{"target": "/Hub", "call": "Hub.NOPE"}])",
      R"([{"target": "/Hub", "call": "Hub.READY", "args": ["a", "b"]}])",
      R"([{"target": "/Hub", "call": "READY"}])",
      R"([{"target": "/Hub", "call": "Hub.READY", "arg": [""]}])",
      R"([{"target": "/Hub", "call": "Hub.READY", "args": "x"}])",
      R"({"target": "/Hub"})",
  };
  for (const char* j : bad) EXPECT_THROW(setField(*b, "onClick", Json::parse(j)), FieldError) << j;
  // A refused list leaves the field as it was, here empty.
  EXPECT_TRUE(b->onClick.empty());
}

TEST_F(BindingTest, ACallThatFailsIsLoggedAndTheRestStillRun) {
  Button* b = button("B", canvas, {400, 300});
  setField(*b, "onClick", Json::parse(R"([{"target": "/Hub", "call": "Hub.Level", "args": [1]},
                                          {"target": "/Hub", "call": "Hub.fire_nows"}])"));
  // Written straight into the loaded binding, past setField, so the wrong type is met only when
  // the call is made.
  b->onClick[0].args = std::vector<Json>{"not an int"};
  // The click itself still counts as done; the failure goes to the log under the field's name.
  EXPECT_EQ(ui.click(b->gameObject()), "");
  EXPECT_EQ(hub->calls, (std::vector<std::string>{"fire_nows"}));
  EXPECT_TRUE(w->log().contains("onClick"));
}

TEST_F(BindingTest, CloningRemapsTargetsInsideTheCopy) {
  GameObject* row = element("Row", canvas, {400, 300}, {200, 40});
  Hub* own = row->addComponent<Hub>();
  Button* b = row->addComponent<Button>();
  setField(*b, "onClick", Json::parse(R"([{"target": ".", "call": "Hub.fire_nows"},
                                          {"target": "/Hub", "call": "Hub.fire_nows"}])"));
  // The "." target must lead to the copy's own Hub, not to the one on the row it was copied from.
  GameObject* copy = w->instantiate(*row, canvas);
  EXPECT_EQ(ui.click(*copy), "");
  EXPECT_TRUE(own->calls.empty());
  EXPECT_EQ(copy->getComponent<Hub>()->calls.size(), 1u);
  EXPECT_EQ(hub->calls.size(), 1u);  // outside the copy: kept
}

}  // namespace
}  // namespace outpost
