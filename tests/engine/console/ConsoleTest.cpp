// The console in-process: argument reading, the answer of each command, and its refusals.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/console/Console.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "tests/support/TestWorld.h"

using namespace outpost;

namespace {

// Test component with fields of several kinds the console has to convert: numbers, text, a vector,
// an object reference and a list. Tests write through a console line such as `set /Root/Child
// Gauge.count 7` and then read the C++ member directly, so an answer that only looks right is not
// enough.
class Gauge : public Behaviour {
  OUTPOST_COMPONENT(Gauge, Behaviour)
 public:
  int count = 0;
  float level = 0.5f;
  std::string label = "g";
  Vec3 target{};
  Ref<GameObject> other;
  std::vector<int> steps;
  // Goes up by one in each frame that runs this component, which lets the step test compare it
  // with the frame number: 1 frame, then 10 more, gives 11.
  int updates = 0;
  void Update() override { ++updates; }
};

// The strings given here are the names the console looks up, so renaming one breaks every command
// line below that uses it.
void Gauge::reflect(TypeBuilder<Gauge>& b) {
  b.field("count", &Gauge::count).field("level", &Gauge::level).field("label", &Gauge::label);
  b.field("target", &Gauge::target).field("other", &Gauge::other).field("steps", &Gauge::steps);
  // Registered with a getter alone: `get` works, while `set /Root/Child Gauge.updates 5` must be
  // refused as read-only.
  b.readOnly("updates", [](const Gauge& g) { return g.updates; });
  // Add is registered twice on purpose; a call picks the overload by its number of arguments. From
  // 0, `Add 4` gives 4 and `Add 1 2` then gives 4 + 1 + 2 = 7.
  b.op("Add", [](Gauge& g, int n) {
    g.count += n;
    return g.count;
  });
  b.op("Add", [](Gauge& g, int a, int b) {
    g.count += a + b;
    return g.count;
  });
  // Returns nothing, so a call to it is answered with a "value" key that is present and null.
  b.op("Aim", [](Gauge& g, Vec3 v) { g.target = v; });
  b.op("Join", [](Gauge& g, std::string a, std::string b) { return a + "|" + b; });
}

// Reads until next() has no further argument. Bad quoting makes the reader throw, and the
// exception passes through here to the EXPECT_THROW checks.
std::vector<std::string> readAll(const std::string& line) {
  ArgReader r(line);
  std::vector<std::string> out;
  while (auto a = r.next()) out.push_back(*a);
  return out;
}

// A quote opens a quoted argument only at the argument's start: a"b is kept as typed, while "a"b
// is refused because text follows the closing quote. Inside quotes, a backslash before a quote
// keeps that quote as text.
TEST(ConsoleArgs, SplitsOnBlanksAndKeepsQuotedBlanks) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
  } cases[] = {
      {"get /UI/Pain", {"get", "/UI/Pain"}},
      {"  step\t 3   0.5  ", {"step", "3", "0.5"}},
      {"axis \"Mouse X\" 0.25", {"axis", "Mouse X", "0.25"}},
      {"find \"a \\\"b\\\" c\"", {"find", "a \"b\" c"}},
      {"find \"\"", {"find", ""}},
      {"find a\"b", {"find", "a\"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(readAll(c.line), c.args) << c.line;
  EXPECT_THROW(readAll("find \"open"), std::runtime_error);
  EXPECT_THROW(readAll("find \"a\"b"), std::runtime_error);
}

TEST(ConsoleArgs, RestOfLineIsVerbatimAfterTheLeadingArguments) {
  ArgReader r("prefs setstring Name  Ann \"Lee\"  ");
  // The comma operator runs its operands left to right, so this takes exactly prefs, setstring and
  // Name before rest() is asked for what remains.
  r.next(), r.next(), r.next();
  // The two blanks in front of Ann are dropped as separators, but the quotes and the two trailing
  // blanks belong to the value.
  EXPECT_EQ(r.rest(), "Ann \"Lee\"  ");
  EXPECT_TRUE(r.atEnd());
  ArgReader empty("prefs setstring Name");
  empty.next(), empty.next(), empty.next();
  EXPECT_EQ(empty.rest(), "");
}

// Brackets and quotes hold blanks together, so `[1, 2, 3]` counts as one argument and the line
// gives eight values. A bare word that is no JSON literal, such as Run, becomes a string; true and
// null keep their JSON meaning.
TEST(ConsoleArgs, JsonArgumentsMayHoldBlanksAndBareWordsAreStrings) {
  auto v = parseJsonArgs(R"(1 -2.5 "a b" [1, 2, 3] {"k": ["x y", 2]} true null Run)");
  ASSERT_EQ(v.size(), 8u);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], -2.5);
  EXPECT_EQ(v[2], "a b");
  EXPECT_EQ(v[3], Json::parse("[1,2,3]"));
  EXPECT_EQ(v[4]["k"][0], "x y");
  EXPECT_EQ(v[5], true);
  EXPECT_TRUE(v[6].is_null());
  EXPECT_EQ(v[7], "Run");
  EXPECT_TRUE(parseJsonArgs("   ").empty());
  // The bare-word rule must not rescue broken JSON: an unclosed bracket or quote, a trailing
  // comma, a missing colon, or text stuck to a closing bracket all throw instead of turning into
  // strings.
  for (const char* bad : {"[1, 2", "\"open", "[1,]", "{\"k\" 1}", "[1]x"})
    EXPECT_THROW(parseJsonArgs(bad), std::runtime_error) << bad;
}

TEST(ConsoleArgs, CommentsAndBlankLinesAreSkipped) {
  EXPECT_TRUE(isConsoleComment(""));
  EXPECT_TRUE(isConsoleComment("   \t"));
  EXPECT_TRUE(isConsoleComment("  # step 3"));
  // A # counts as a comment only as the first non-blank character; later in the line it is an
  // ordinary argument.
  EXPECT_FALSE(isConsoleComment("step # 3"));
}

// At the top level ok and error come first and the other keys follow sorted, b before value.
// Nested objects get no such treatment, so there "a" precedes "ok". Floats print with just enough
// digits to identify them: 1.0f / 3 gives 0.33333334, negative zero loses its sign, and 1e300, too
// large for a float, still prints as a double.
TEST(ConsoleArgs, AnswersLeadWithOkAndPrintFloatsAsWritten) {
  Json a = {{"value", {0.1f, 1.0f / 3, 2.0f, -0.0f, 1e300, 7}}, {"error", "why"}, {"ok", false}, {"b", "x\"y"}};
  EXPECT_EQ(formatAnswer(a),
            R"({"ok": false, "error": "why", "b": "x\"y", "value": [0.1, 0.33333334, 2.0, 0.0, 1e+300, 7]})");
  EXPECT_EQ(formatAnswer(Json{{"ok", true}, {"v", {{"ok", 1}, {"a", nullptr}}}}),
            R"({"ok": true, "v": {"a": null, "ok": 1}})");
}

// Gives each test its own small world and a console on it. Commands go in as text through good()
// or bad() and come back as parsed JSON, while the object pointers let a test compare the answer
// with the engine's real state.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = test::makeWorld(test::sourcePath("tests/e2e/fixtures"));
    console = std::make_unique<Console>(*world);
    root = world->createObject("Root");
    root->transform().setLocalPosition({10, 0, 0});
    // An offset and turned parent makes the child's local and world values differ, so an answer
    // that mixes the two up fails.
    root->transform().setLocalRotation(Quat::euler(0, 90, 0));
    child = world->createObject("Child", root);
    child->transform().setLocalPosition({0, 0, 2});
    // Same name and same parent, so only the index in the path tells the two apart. The second is
    // also inactive and tagged, to separate look-up by path, which reaches it, from find and tag,
    // which skip it.
    twin0 = world->createObject("Twin", root);
    twin1 = world->createObject("Twin", root);
    twin1->setTag("Marked");
    twin1->setActive(false);
    gauge = child->addComponent<Gauge>();
  }

  // Holds the rule that one command gives one line of JSON with an "ok" key; a line break inside
  // an answer would upset a reader that pairs commands with lines.
  Json run(const std::string& line) {
    std::string text = console->execute(line);
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    Json j = Json::parse(text);
    EXPECT_TRUE(j.contains("ok")) << text;
    return j;
  }
  // Uses EXPECT because the ASSERT macros compile only in functions returning void. A refused
  // command therefore marks the test failed but the test runs on with the refusal as its answer.
  Json good(const std::string& line) {
    Json j = run(line);
    EXPECT_EQ(j["ok"], true) << line << " -> " << j.dump();
    return j;
  }
  // A refusal must give a non-empty reason. It is returned so that callers can look for a phrase
  // in it; callers that ignore it check only that the command was refused.
  std::string bad(const std::string& line) {
    Json j = run(line);
    EXPECT_EQ(j["ok"], false) << line << " -> " << j.dump();
    EXPECT_TRUE(j["error"].is_string() && !j["error"].get<std::string>().empty()) << j.dump();
    return j.value("error", "");
  }
  static void expectVec(const Json& v, Vec3 e) {
    // Stops this helper before it indexes a value of the wrong shape; the calling test still goes
    // on.
    ASSERT_TRUE(v.is_array() && v.size() == 3) << v.dump();
    EXPECT_NEAR(v[0].get<float>(), e.x, 1e-4) << v.dump();
    EXPECT_NEAR(v[1].get<float>(), e.y, 1e-4) << v.dump();
    EXPECT_NEAR(v[2].get<float>(), e.z, 1e-4) << v.dump();
  }

  // Declared before the console, which is built on a reference to this world: members are
  // destroyed in reverse order, so the console goes first.
  std::unique_ptr<World> world;
  std::unique_ptr<Console> console;
  // Plain pointers to objects the world owns. ConsoleSceneTest loads another scene after they are
  // set, and its tests reach objects by path instead.
  GameObject *root = nullptr, *child = nullptr, *twin0 = nullptr, *twin1 = nullptr;
  Gauge* gauge = nullptr;
};

// The phrase is matched anywhere in the error, so the wording around it may change. The step count
// 9223372036854775807 is the largest signed 64-bit value: it has to be read as a number and then
// meet the frame limit, as 100001 does just past it.
TEST_F(ConsoleTest, MalformedLinesAreRefusedWithAReason) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"dance", "unknown command 'dance'"},
      {"get", "missing path"},
      {"get /Root/Child Gauge.count extra", "too many arguments"},
      {"step 2 0.1 9", "too many arguments"},
      {"step two", "whole number"},
      {"step -1", "negative"},
      {"step 1 fast", "number"},
      {"screen 0 10", "positive"},
      {"seed -3", "seed"},
      {"timescale -1", "negative"},
      {"find \"open", "unterminated quote"},
      {"quit now", "too many arguments"},
      {"step 9223372036854775807 0", "at most 100000 frames a step"},
      {"step 100001", "at most 100000 frames a step"},
  };
  for (const auto& c : cases) EXPECT_NE(bad(c.line).find(c.says), std::string::npos) << c.line;
  EXPECT_EQ(world->frameCount(), 0u);  // a refused step runs nothing
}

// Hostile sizes: a line without end is read only to its limit and refused whole; a scene name
// a megabyte long is refused before any look-up and leaves no megabyte in the log.
TEST_F(ConsoleTest, OversizedLinesAndNamesAreRefusedAndLeaveMemoryAlone) {
  // 3 << 20 is 3,145,728 characters without a line break, three times the 1,048,576 named in the
  // refusal. The reader keeps one character more than the limit, which marks the line as too long,
  // and drops the remainder up to the line break, so the next read starts cleanly at "time".
  std::istringstream in(std::string(3 << 20, 'x') + "\ntime\n");
  std::string line;
  ASSERT_TRUE(readCommandLine(in, line));
  EXPECT_EQ(line.size(), kMaxCommandLength + 1);
  EXPECT_NE(bad(line).find("longer than 1048576 bytes"), std::string::npos);
  ASSERT_TRUE(readCommandLine(in, line));
  EXPECT_EQ(line, "time");
  EXPECT_FALSE(readCommandLine(in, line));

  // With "load " in front this is 1,000,005 bytes, short enough to pass the line limit, so it is
  // the 4096-byte limit on names that refuses it.
  const std::string hugeName(1'000'000, 'n');
  for (int i = 0; i < 20; ++i) EXPECT_NE(bad("load " + hugeName).find("longer than 4096 bytes"), std::string::npos);
  size_t logged = 0;
  for (const auto& e : world->log().entries()) logged += e.text.size();
  // Twenty refusals may log less than 81,920 bytes together; quoting the name in full just once
  // would take 1,000,000.
  EXPECT_LT(logged, 20u * 4096);
  // Whatever else quotes outside input in the log keeps the line's head only.
  world->log().error(hugeName);
  EXPECT_LT(world->log().entries().back().text.size(), Log::kMaxLineLength + 64);
}

TEST_F(ConsoleTest, GetDescribesAnObjectWithWorldValues) {
  Json o = good("get /Root/Child")["object"];
  EXPECT_EQ(o["path"], "/Root/Child");
  EXPECT_EQ(o["name"], "Child");
  EXPECT_EQ(o["tag"], "Untagged");
  EXPECT_EQ(o["layer"], 0);
  EXPECT_EQ(o["active"], true);
  EXPECT_EQ(o["activeInHierarchy"], true);
  expectVec(o["position"], {12, 0, 0});  // local z turned by the parent's 90 degree yaw
  expectVec(o["rotation"], {0, 90, 0});
  expectVec(o["localPosition"], {0, 0, 2});
  expectVec(o["localRotation"], {0, 0, 0});
  EXPECT_EQ(o["components"], Json::parse(R"(["Transform", "Gauge"])"));

  // Inactive objects are reached by path, and Name[k] picks among same-named siblings.
  Json t = good("get /Root/Twin[1]")["object"];
  EXPECT_EQ(t["path"], "/Root/Twin[1]");
  EXPECT_EQ(t["tag"], "Marked");
  EXPECT_EQ(t["active"], false);
  // The first of several same-named siblings prints without an index, so a path that goes in as
  // Twin[0] comes back as Twin.
  EXPECT_EQ(good("get /Root/Twin[0]")["object"]["path"], "/Root/Twin");
  EXPECT_NE(bad("get /Root/Nobody").find("no object at '/Root/Nobody'"), std::string::npos);
  // Two twins have indexes 0 and 1; an index past the last is refused, not clamped.
  bad("get /Root/Twin[2]");
}

TEST_F(ConsoleTest, GetAndSetFieldsThroughReflection) {
  EXPECT_EQ(good("get /Root/Child Gauge.level")["value"], 0.5);
  EXPECT_EQ(good("set /Root/Child Gauge.count 7")["value"], 7);
  EXPECT_EQ(gauge->count, 7);
  good("set /Root/Child Gauge.label \"two words\"");
  EXPECT_EQ(gauge->label, "two words");
  good("set /Root/Child Gauge.target [1, 2.5, -3]");
  EXPECT_EQ(gauge->target, (Vec3{1, 2.5f, -3}));
  // The field belongs to the base class and can be addressed by either type name: it is written
  // here as Behaviour.enabled and read back below as Gauge.enabled.
  good("set /Root/Child Behaviour.enabled false");
  EXPECT_FALSE(gauge->enabled());
  EXPECT_EQ(good("get /Root/Child Gauge.enabled")["value"], false);

  // References are set by absolute path (inactive included) and print as paths.
  good("set /Root/Child Gauge.other \"/Root/Twin[1]\"");
  EXPECT_EQ(gauge->other.get(), twin1);
  EXPECT_EQ(good("get /Root/Child Gauge.other")["value"], "/Root/Twin[1]");
  good("set /Root/Child Gauge.other null");
  EXPECT_TRUE(good("get /Root/Child Gauge.other")["value"].is_null());

  // The whole component at once.
  Json all = good("get /Root/Child Gauge")["value"];
  EXPECT_EQ(all["count"], 7);
  EXPECT_EQ(all["label"], "two words");
}

// A set is all or nothing. In `[4, "x", 6]` the first element converts and the second fails, and
// the list must still be {1, 2} with no trace of the 4.
TEST_F(ConsoleTest, RefusedSetsLeaveTheFieldAsItWas) {
  // Values other than the defaults, so that a refused set which cleared the field would show as
  // well.
  gauge->steps = {1, 2};
  gauge->count = 3;
  // The number cases fail at different stages. 1e400 overflows a double and is no valid JSON here;
  // 1e300 is a valid number but no int; 1e39 fits a double but exceeds the largest float, about
  // 3.4e38. 4294967296 is 2 to the 32nd, which would become 0 if cut down to 32 bits.
  struct Case {
    // A std::string because two of the lines are built at run time, with 100,000 nested brackets
    // each, to meet the depth limit.
    std::string line;
    const char* says;
  } cases[] = {
      {"set /Root/Child Gauge.count {oops", "not valid JSON"},
      {"set /Root/Child Gauge.count", "missing value"},
      {"set /Root/Child Gauge.count \"three\"", "int"},
      {"set /Root/Child Gauge.steps [4, \"x\", 6]", "[1]"},
      {"set /Root/Child Gauge.updates 5", "read-only"},
      {"set /Root/Child Gauge.nothing 5", "no field 'nothing'"},
      {"set /Root/Child Rigidbodyx.mass 5", "unknown component type"},
      {"set /Root/Child Gauge.other \"/Root/Gone\"", "Gone"},
      {"set /Root/Child count 5", "unknown member"},
      {"set /Root/Child Gauge. 5", "Type.member"},
      {"set /Root/Gone Gauge.count 5", "no object"},
      {"get /Root/Twin[0] Animator.state", "has no Animator"},
      {"set /Root/Child Gauge.count 10000000000000", "expected an int"},
      {"set /Root/Child Gauge.count 1e300", "expected an int"},
      {"set /Root/Child Gauge.count 1e400", "not valid JSON"},
      {"set /Root/Child Gauge.level 1e39", "out of range for a float"},
      {"set /Root/Child Gauge.target [1e39, 0, 0]", "out of range for a float"},
      {"set /Root/Child Gauge.steps " + std::string(100000, '[') + std::string(100000, ']'), "nested deeper"},
      {"call /Root/Child Gauge.Add 4294967296", "expected an int"},
      {"call /Root/Child Gauge.Aim " + std::string(100000, '[') + std::string(100000, ']'), "nested deeper"},
  };
  for (const auto& c : cases) {
    std::string error = bad(c.line);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
  }
  EXPECT_EQ(gauge->steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(gauge->count, 3);
  EXPECT_EQ(gauge->level, 0.5f);
  EXPECT_EQ(gauge->target, Vec3{});
}

TEST_F(ConsoleTest, SetMovesAndActivatesObjects) {
  std::vector<GameObject*> moved;
  child->watchPose();  // as a collider does: only watched objects go on the moved list
  // Empties the list of moves made so far, so that the check further down can only be met by the
  // console's own set.
  world->takeMoved(moved);
  // The position is in world space. Relative to Root at (10, 0, 0) it is (0, 1, 5), and undoing
  // the 90 degree yaw turns world z into negative local x, giving (-5, 1, 0).
  Json o = good("set /Root/Child position [10, 1, 5]")["object"];
  expectVec(o["position"], {10, 1, 5});
  expectVec(o["localPosition"], {-5, 1, 0});  // back through the parent's yaw and offset
  world->takeMoved(moved);
  EXPECT_NE(std::find(moved.begin(), moved.end(), child), moved.end()) << "physics is told of the move";

  good("set /Root/Twin[1] active true");
  EXPECT_TRUE(twin1->activeInHierarchy());
  good("set /Root active false");
  // Only Root's own flag was changed; the child is inactive through its parent.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(good("get /Root/Child")["object"]["activeInHierarchy"], false);

  // Rotation is in world space too: 180 less the parent's 90 leaves a local yaw of 90. The child
  // is still reached by path although Root is now inactive.
  good("set /Root/Child rotation [0, 180, 0]");
  expectVec(good("get /Root/Child")["object"]["localRotation"], {0, 90, 0});
  // A number does not stand in for a boolean, a vector needs all three parts, and 40 is no valid
  // layer.
  bad("set /Root active 1");
  bad("set /Root position [1, 2]");
  bad("set /Root layer 40");
}

TEST_F(ConsoleTest, CallInvokesOperationsByNameAndArity) {
  EXPECT_EQ(good("call /Root/Child Gauge.Add 4")["value"], 4);
  EXPECT_EQ(good("call /Root/Child Gauge.Add 1 2")["value"], 7);
  EXPECT_EQ(good("call /Root/Child Gauge.Join \"a b\" c")["value"], "a b|c");
  Json v = good("call /Root/Child Gauge.Aim [1, 2, 3]");
  EXPECT_TRUE(v.contains("value") && v["value"].is_null());
  EXPECT_EQ(gauge->target, (Vec3{1, 2, 3}));

  // Here the name exists but no overload takes zero arguments, which is reported differently from
  // an unknown operation such as Fly.
  EXPECT_NE(bad("call /Root/Child Gauge.Add").find("another number of arguments"), std::string::npos);
  EXPECT_NE(bad("call /Root/Child Gauge.Add \"x\"").find("int"), std::string::npos);
  EXPECT_NE(bad("call /Root/Child Gauge.Fly").find("no operation Fly"), std::string::npos);
  EXPECT_NE(bad("call /Root/Child Gauge.Aim [1, 2").find("unbalanced"), std::string::npos);
  bad("call /Root/Child Add 1");
  // Still the total of the two accepted calls: none of the refused ones ran.
  EXPECT_EQ(gauge->count, 7);
}

TEST_F(ConsoleTest, StepRunsFramesAndTimescaleFreezesTime) {
  Json s = good("step");
  EXPECT_EQ(s["frame"], 1);
  // A bare step is one frame of 1/60 second. The next command names both values, 10 frames of 0.1,
  // and adds one second.
  EXPECT_NEAR(s["time"].get<double>(), 1.0 / 60, 1e-6);
  s = good("step 10 0.1");
  EXPECT_EQ(s["frame"], 11);
  EXPECT_NEAR(s["time"].get<double>(), 1.0 / 60 + 1.0, 1e-4);
  EXPECT_EQ(gauge->updates, 11);
  EXPECT_EQ(good("get /Root/Child Gauge.updates")["value"], 11);

  EXPECT_EQ(good("timescale 0")["timeScale"], 0);
  s = good("step 5 0.1");
  // At time scale 0 the five frames are still counted, 11 to 16, while the clock stays where it
  // was.
  EXPECT_EQ(s["frame"], 16);
  EXPECT_NEAR(s["time"].get<double>(), 1.0 / 60 + 1.0, 1e-4);
  Json t = good("time");
  EXPECT_EQ(t["frame"], 16);
  EXPECT_EQ(t["timeScale"], 0);
  EXPECT_TRUE(t.contains("scene"));
  // Zero frames is a valid request that runs nothing, unlike a negative count, which is refused.
  good("step 0");
  EXPECT_EQ(world->frameCount(), 16u);
}

TEST_F(ConsoleTest, FindAndTagAnswerActiveObjectsOnly) {
  EXPECT_EQ(good("find Twin")["paths"], Json::parse(R"(["/Root/Twin"])"));
  EXPECT_EQ(good("find Root/Child")["paths"], Json::parse(R"(["/Root/Child"])"));
  // Finding nothing is a successful answer with an empty list, not a refusal; get on an unknown
  // path is refused.
  EXPECT_EQ(good("find Nobody")["paths"], Json::array());
  EXPECT_EQ(good("tag Marked")["paths"], Json::array());
  twin1->setActive(true);
  EXPECT_EQ(good("find Twin")["paths"].size(), 2u);
  EXPECT_EQ(good("tag Marked")["paths"], Json::parse(R"(["/Root/Twin[1]"])"));
}

TEST_F(ConsoleTest, PrefsStoreTypedValuesAndTheVerbatimRestOfTheLine) {
  good("prefs setstring Lang RU");
  // The blanks before the value are separators and vanish; the two blanks and the quotes inside it
  // are stored as typed.
  good("prefs setstring Motto  stay  \"calm\"");
  good("prefs setstring Empty");
  good("prefs setint Kill 42");
  good("prefs setfloat Speed_Views 1.5");
  EXPECT_EQ(world->prefs().getString("Lang"), "RU");
  EXPECT_EQ(world->prefs().getString("Motto"), "stay  \"calm\"");
  EXPECT_TRUE(world->prefs().hasKey("Empty"));
  EXPECT_EQ(world->prefs().getString("Empty", "x"), "");

  struct Case {
    const char* key;
    // Json, not a plain type, so that the row for the missing key can expect null for both value
    // and type: asking for an unknown key is answered, not refused.
    Json value;
    Json type;
  } cases[] = {
      {"Lang", "RU", "string"}, {"Kill", 42, "int"}, {"Speed_Views", 1.5, "float"}, {"Missing", nullptr, nullptr}};
  for (const auto& c : cases) {
    Json r = good(std::string("prefs get ") + c.key);
    EXPECT_EQ(r["value"], c.value) << c.key;
    EXPECT_EQ(r["type"], c.type) << c.key;
  }

  bad("prefs setint Kill many");
  bad("prefs setint Kill 1.5");
  // Too large for a 32-bit int. After all these refusals Kill must still hold the 42 stored above.
  bad("prefs setint Kill 99999999999");
  bad("prefs setfloat Speed_Views");
  bad("prefs put Kill 1");
  bad("prefs get");
  EXPECT_EQ(world->prefs().getInt("Kill"), 42);
  good("prefs clear");
  EXPECT_TRUE(good("prefs get Kill")["value"].is_null());
}

TEST_F(ConsoleTest, LogAnswersOnlyTheLinesSinceTheLastLog) {
  // Moves the reading position past whatever was logged before, so the next answer holds only the
  // two lines written here.
  good("log");
  world->log().info("first");
  world->log().warning("second");
  Json r = good("log");
  EXPECT_EQ(r["lines"], Json::parse(R"(["first", "second"])"));
  EXPECT_EQ(r["entries"][1]["level"], "warning");
  EXPECT_EQ(good("log")["lines"], Json::array());
}

TEST_F(ConsoleTest, SeedRepeatsTheRandomSequence) {
  good("seed 77");
  // Only equality of the two draws is checked, not a fixed value, so the test does not depend on
  // the generator's actual numbers.
  int a = world->random().range(0, 1000000);
  good("seed 77");
  EXPECT_EQ(world->random().range(0, 1000000), a);
  good("screen 800 600");
  EXPECT_EQ(world->screenWidth(), 800);
  EXPECT_EQ(world->screenHeight(), 600);
}

TEST_F(ConsoleTest, QuitIsReported) {
  EXPECT_FALSE(console->quitRequested());
  // The command is answered like any other and raises a flag; whoever feeds the console has to
  // look at quitRequested() to stop.
  good("quit");
  EXPECT_TRUE(console->quitRequested());
}

// The layers behind the console on a small scene: a canvas with buttons, a speaker, an
// animated figure with a 3D label.
class ConsoleSceneTest : public ConsoleTest {
 protected:
  void SetUp() override {
    // Must come first: it creates the console that the load command goes through.
    ConsoleTest::SetUp();
    good("load widgets.json");
  }
};

TEST_F(ConsoleSceneTest, PointerCommandsFireBindingsAndRefuseWhatCannotTakeThem) {
  // The button has one binding on press, which plays Aim on the hero, and one on the completed
  // click, which sounds the speaker. Sending press and release separately shows which is which.
  good("press /UI/Fire");
  Json a = good("anim /Hero");
  EXPECT_EQ(a["state"], "Aim");
  EXPECT_EQ(a["played"], Json::parse(R"(["Aim"])"));
  EXPECT_EQ(good("audio /Speaker")["oneShots"], Json::array()) << "no click before the release";
  good("release /UI/Fire");
  EXPECT_EQ(good("audio /Speaker")["oneShots"], Json::parse(R"(["shot"])"));
  // A click does both halves, so Aim and the shot appear once more. Each anim or audio answer used
  // up the earlier records, which is why neither list holds two entries.
  good("click /UI/Fire");
  EXPECT_EQ(good("anim /Hero")["played"], Json::parse(R"(["Aim"])")) << "only what is new since the last anim";
  EXPECT_EQ(good("audio /Speaker")["oneShots"], Json::parse(R"(["shot"])"));

  for (const char* cmd : {"press", "release", "click"}) {
    EXPECT_NE(bad(std::string(cmd) + " /UI/Locked").find("not interactable"), std::string::npos) << cmd;
    EXPECT_NE(bad(std::string(cmd) + " /UI/Hidden").find("not active"), std::string::npos) << cmd;
  }
  bad("click /Speaker");
  bad("click /UI/Nothing");
  // The last audio answer emptied the list, so any sound here would come from a refused command.
  EXPECT_EQ(good("audio /Speaker")["oneShots"], Json::array());
}

TEST_F(ConsoleSceneTest, AnimAudioAndTextReadThePresentation) {
  Json a = good("anim /Hero");
  EXPECT_TRUE(a["state"].is_null());
  EXPECT_TRUE(a["clip"].is_null());
  EXPECT_EQ(a["played"], Json::array());
  good("call /Hero Animation.Play Wave");
  good("call /Hero Animator.Play \"Run\"");
  good("step");
  a = good("anim /Hero");
  EXPECT_EQ(a["clip"], "Wave");
  EXPECT_EQ(a["state"], "Run");
  EXPECT_EQ(a["playing"], true);
  // Wave was called first, yet the Animator's state is listed ahead of the Animation's clip: the
  // list does not keep call order across the two components.
  EXPECT_EQ(a["played"], Json::parse(R"(["Run", "Wave"])"));

  Json s = good("audio /Speaker");
  EXPECT_EQ(s["clip"], "hum");
  // Holds because floats are printed in short form; a float 0.8 widened to a double would read
  // back as about 0.800000012 and not be equal.
  EXPECT_EQ(s["volume"], 0.8);
  EXPECT_EQ(s["enabled"], true);
  EXPECT_EQ(s["playing"], false);
  // Play turns "playing" on, while PlayOneShot only adds to the oneShots list, once per call even
  // for the same clip.
  good("call /Speaker AudioSource.Play");
  good("call /Speaker AudioSource.PlayOneShot step 1");
  good("call /Speaker AudioSource.PlayOneShot step 0.5");
  s = good("audio /Speaker");
  EXPECT_EQ(s["playing"], true);
  EXPECT_EQ(s["oneShots"], Json::parse(R"(["step", "step"])"));

  Json t = good("text /UI/Label");
  // Compares the whole answer, so a key added to the text command has to be added here too.
  EXPECT_EQ(t, Json::parse(R"({"ok": true, "text": "Ready to go", "enabled": true, "bold": true})"));
  good("set /UI/Label Text.text \"Go\"");
  EXPECT_EQ(good("text /UI/Label")["text"], "Go");
  EXPECT_EQ(good("text /Hero")["text"], "hero");

  // These objects exist but lack the component the command reads, which is a refusal and not an
  // empty answer.
  bad("anim /Speaker");
  bad("audio /Hero");
  bad("text /Speaker");
}

TEST_F(ConsoleSceneTest, HistoriesStartAfreshWhenTheSceneIsLoadedAgain) {
  good("call /Speaker AudioSource.PlayOneShot old 1");
  // No audio command runs before this load, so the empty list below comes from the reload and not
  // from an earlier read.
  good("load widgets.json");
  EXPECT_EQ(good("audio /Speaker")["oneShots"], Json::array());
}

TEST_F(ConsoleSceneTest, ColliderFollowsAPositionSet) {
  auto& physics = world->require<PhysicsSystem>();
  good("step");
  good("set /Crate position [0, 0, 10]");
  // The frame after the set gives physics the chance to take over the new pose before the ray is
  // cast.
  good("step");
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, -5}, Vec3::forward(), hit));
  EXPECT_EQ(hit.gameObject(), world->findPath("/Crate"));
  // The ray travels along z from -5 and meets the near face of the crate: centre 10 less half its
  // size, 0.5.
  EXPECT_NEAR(hit.point.z, 9.5f, 1e-3);
}

TEST_F(ConsoleSceneTest, TouchAndAxisFeedTheInput) {
  auto& input = world->require<InputSystem>();
  good("touch 3 Began 100 200");
  good("axis \"Mouse X\" 0.5");
  // Without quotes the last word is the value and the words before it form the axis name, here
  // "Mouse Y".
  good("axis Mouse Y -2");
  good("step");
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).fingerId, 3);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.getAxis("Mouse X"), 0.5f);
  EXPECT_EQ(input.getAxis("Mouse Y"), -2.0f);
  good("touch 3 Moved 110 190");
  good("step");
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Moved);
  // The difference from the Began position: 110 - 100 = 10 and 190 - 200 = -10.
  EXPECT_EQ(input.getTouch(0).deltaPosition, (Vec2{10, -10}));
  good("touch 3 Ended 110 190");
  // Two frames: the first delivers the Ended phase, and after the second the touch is gone.
  good("step 2");
  EXPECT_EQ(input.touchCount(), 0);

  EXPECT_NE(bad("touch 1 Tapped 0 0").find("unknown touch phase"), std::string::npos);
  bad("touch one Began 0 0");
  bad("touch 1 Began 0");
  bad("axis \"Mouse X\"");
  bad("axis \"Mouse X\" lots");
}

}  // namespace
