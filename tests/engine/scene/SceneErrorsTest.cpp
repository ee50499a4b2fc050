// A refused scene file names the file and the JSON path of the offence, and the running
// scene goes on untouched.
#include <filesystem>
#include <fstream>

#include "tests/engine/scene/SceneFixture.h"

namespace outpost::scenetest {
namespace {

// One input that must be refused. Text in `json` wins; only when it is empty does `file` go to the
// loader, which takes a scene index, a scene name or a path. Empty text therefore cannot be a case
// of its own.
struct BadCase {
  const char* label;
  std::string json;  // loaded from a string labelled test.json; empty: `file` from the fixtures
  std::string file;
  std::string error;  // expected part of the message
};
// Test listings name the case, not its bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

// The body goes between the array brackets as it is, so it may hold several objects separated by
// commas.
std::string obj(const std::string& body) { return R"({"format": 1, "objects": [)" + body + "]}"; }
// Takes the component's members without a comma at either end. The Holder is always component 0 of
// object 0, so errors in it start at /objects/0/components/0. The second root, B, gives references
// something to find, or to miss.
std::string holder(const std::string& fields) {
  return obj(R"({"name": "A", "components": [{"type": "Holder", )" + fields + "}]}, {\"name\": \"B\"}");
}
// `levels` arrays inside one another, or objects each the only child of the one before.
std::string nestedArrays(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }
std::string nestedChildren(int levels) {
  // Writes all the openings, the innermost object and then all the closings, so `levels` of 2
  // gives three objects, one inside the other. Each wrapper adds two levels to the JSON text, an
  // object and an array.
  std::string o;
  for (int i = 0; i < levels; ++i) o += R"({"name": "C", "children": [)";
  o += R"({"name": "C"})";
  for (int i = 0; i < levels; ++i) o += "]}";
  return obj(o);
}

// Each template is based on the one before it: for n = 3, T2 builds on T1 and T1 on T0, and the
// scene places one T2. The templates lie side by side in the text, so the chain grows long without
// nesting the JSON, and the limit on text depth does not come into play.
std::string templateChain(int n) {
  std::string t = R"("T0": {"components": [{"type": "Holder"}]})";
  for (int i = 1; i < n; ++i) t += ",\"T" + std::to_string(i) + R"(": {"template": "T)" + std::to_string(i - 1) + "\"}";
  return R"({"format": 1, "templates": {)" + t + R"(}, "objects": [{"template": "T)" + std::to_string(n - 1) + "\"}]}";
}
// Each template has two children made from the one before, so D0 is 1 object, D1 is 3, D2 is 7 and
// Dn is 2^(n+1) - 1. For n = 24 that is 33,554,431 objects out of 25 short templates, far past the
// limit of 500,000.
std::string doublingTemplates(int n) {
  std::string t = R"("D0": {})";
  for (int i = 1; i <= n; ++i) {
    std::string prev = "D" + std::to_string(i - 1);
    t += ",\"D" + std::to_string(i) + R"(": {"children": [{"template": ")" + prev + R"(", "name": "a"}, {"template": ")" +
         prev + R"(", "name": "b"}]})";
  }
  return R"({"format": 1, "templates": {)" + t + R"(}, "objects": [{"template": "D)" + std::to_string(n) + "\"}]}";
}
// Here the link runs through a child and not through the base, so placing the last template would
// nest n objects. With n = 200 both the template limit of 64 and the hierarchy limit of 128 are
// exceeded; the expected text settles that the template limit answers.
std::string childTemplateChain(int n) {
  std::string t = R"("N0": {})";
  for (int i = 1; i < n; ++i)
    t += ",\"N" + std::to_string(i) + R"(": {"children": [{"template": "N)" + std::to_string(i - 1) + "\"}]}";
  return R"({"format": 1, "templates": {)" + t + R"(}, "objects": [{"template": "N)" + std::to_string(n - 1) + "\"}]}";
}
// A template 100 levels deep, placed 40 levels down.
std::string deepThroughTemplate() {
  // 99 wrappers around one object make 100 levels, which is about 200 levels of JSON text and so
  // still under the limit of 256.
  std::string inner = R"({"name": "C"})";
  for (int i = 0; i < 99; ++i) inner = R"({"name": "C", "children": [)" + inner + "]}";
  std::string outer = R"({"template": "Deep", "name": "X"})";
  // 41 more objects above the template bring the hierarchy to 141 levels. Neither part passes 128
  // by itself; only the placed template does.
  for (int i = 0; i < 41; ++i) outer = R"({"name": "O", "children": [)" + outer + "]}";
  return R"({"format": 1, "templates": {"Deep": )" + inner + R"(}, "objects": [)" + outer + "]}";
}

// Each row gives the label, the text, the file and the expected part of the message. Rows whose
// expected text begins with a file name check the file as well as the path. Some numbers are
// picked so that careless narrowing would look valid: 4294967296 is 2^32, which cut to 32 bits
// becomes 0, a good count and a good alignment index.
const BadCase kBadCases[] = {
    {"not json", "{\"objects\": [", "", "test.json: not valid JSON"},
    {"top not object", "[1, 2]", "", "test.json: /: expected an object"},
    {"unknown top key", R"({"objetcs": []})", "", "test.json: /objetcs: unknown key 'objetcs'"},
    {"format", R"({"format": 2, "objects": []})", "", "test.json: /format: unsupported format"},
    {"unknown object key", obj(R"({"name": "A", "colour": 1})"), "", "test.json: /objects/0/colour: unknown key"},
    {"missing name", obj(R"({"tag": "x"})"), "", "test.json: /objects/0: an object needs a \"name\""},
    {"slash in name", obj(R"({"name": "A/B"})"), "", "test.json: /objects/0/name: an object's name cannot hold '/'"},
    {"bad layer", obj(R"({"name": "A", "layer": 32})"), "", "test.json: /objects/0/layer: layer must be 0 to 31"},
    {"fractional layer", obj(R"({"name": "A", "layer": 1.5})"), "", "test.json: /objects/0/layer: expected a whole"},
    {"bad position", obj(R"({"name": "A", "position": [1, 2]})"), "", "/objects/0/position: expected [x, y, z]"},
    {"bad active", obj(R"({"name": "A", "active": "yes"})"), "", "/objects/0/active: expected true or false"},
    {"unknown type", obj(R"({"name": "A", "components": [{"type": "Nope"}]})"), "",
     "test.json: /objects/0/components/0/type: unknown component type 'Nope'"},
    {"missing type", obj(R"({"name": "A", "components": [{"count": 1}]})"), "",
     "/objects/0/components/0: a component needs a \"type\""},
    {"transform as component", obj(R"({"name": "A", "components": [{"type": "Transform"}]})"), "",
     "/objects/0/components/0/type: every object has its Transform"},
    {"unknown field", holder(R"("bogus": 1)"), "",
     "test.json: /objects/0/components/0/bogus: unknown field 'bogus' of Holder"},
    {"read-only field", holder(R"("total": 3)"), "",
     "/objects/0/components/0/total: field 'total' of Holder is read-only"},
    {"wrong vector", holder(R"("offset": [1, 2])"), "",
     "test.json: /objects/0/components/0/offset: expected [x, y, z]"},
    {"wrong int", holder(R"("count": "three")"), "", "/objects/0/components/0/count: expected an int"},
    // Numbers beyond what the field's type holds are refused, never wrapped or made infinite.
    {"int beyond an int", holder(R"("count": 4294967296)"), "", "/objects/0/components/0/count: expected an int"},
    {"int beyond a long", holder(R"("count": 1e300)"), "", "/objects/0/components/0/count: expected an int"},
    {"float beyond a float", holder(R"("speed": 1e39)"), "", "/objects/0/components/0/speed: 1e+39 is out of range"},
    {"vector beyond a float", holder(R"("offset": [0, -1e39, 0])"), "", "/components/0/offset: -1e+39 is out of range"},
    {"position beyond a float", obj(R"({"name": "A", "position": [1e300, 0, 0]})"), "",
     "test.json: /objects/0/position: 1e+300 is out of range for a float"},
    {"layer beyond a long", obj(R"({"name": "A", "layer": 1e300})"), "", "/objects/0/layer: expected a whole number"},
    {"layer beyond a long long", obj(R"({"name": "A", "layer": 18446744073709551615})"), "",
     "/objects/0/layer: expected a whole number"},
    {"number beyond a double", obj(R"({"name": "A", "position": [1e400, 0, 0]})"), "",
     "test.json: not valid JSON: a number beyond the range of a double"},
    {"text that is not JSON", "{\"objects\": [\n  {\"name\": \"A\"},\n  @@@]}", "", "test.json: not valid JSON (at line 3, column 3)"},
    // Expansion is counted before anything is copied; each limit is one refusal.
    {"template chain 20,000 deep", templateChain(20000), "", "templates built on templates deeper than 64 levels"},
    {"templates doubling 24 times", doublingTemplates(24), "",
     "the scene would create more than 500000 objects (templates expanded)"},
    {"children made from templates 200 deep", childTemplateChain(200), "", "deeper than 64 levels"},
    {"hierarchy 141 deep through a template", deepThroughTemplate(), "", "objects nested deeper than 128 levels"},
    {"alignment beyond an int", obj(R"({"name": "A", "components": [{"type": "Text", "alignment": 4294967296}]})"), "",
     "/objects/0/components/0/alignment: text alignment index must be 0 to 8"},
    // Copying a parsed value recurses once a level: deeper text would overflow the stack.
    {"deep value", holder("\"label\": " + nestedArrays(100000)), "", "test.json: nested deeper than 256 levels"},
    {"deep hierarchy", nestedChildren(20000), "", "test.json: nested deeper than 256 levels"},
    {"wrong bool enabled", holder(R"("enabled": 1)"), "", "/objects/0/components/0/enabled: expected a bool"},
    {"list element", holder(R"("list": ["/B", "/C"])"), "",
     "/objects/0/components/0/list: [1]: reference '/C' names no object"},
    {"unresolved path", holder(R"("target": "/B/Nowhere")"), "",
     "/objects/0/components/0/target: reference '/B/Nowhere' names no object"},
    {"relative leaves root", holder(R"("target": "../../B")"), "",
     "/objects/0/components/0/target: reference '../../B' leaves"},
    {"relative names the root", holder(R"("target": "..")"), "",
     "/objects/0/components/0/target: reference '..' names the scene root"},
    {"not a reference", holder(R"("target": "B")"), "", "/objects/0/components/0/target: reference 'B' must start"},
    {"reference wrong json", holder(R"("target": 5)"), "", "/objects/0/components/0/target: expected a reference"},
    {"component missing on target", holder(R"("peer": "/B")"), "", "/objects/0/components/0/peer: object '/B' has no"},
    {"unknown $template", holder(R"("target": "$Ghost")"), "",
     "/objects/0/components/0/target: reference '$Ghost' names no template"},
    {"unknown template", obj(R"({"template": "Ghost", "name": "A"})"), "",
     "test.json: /objects/0/template: unknown template 'Ghost'"},
    {"template cycle",
     R"({"templates": {"A": {"template": "B"}, "B": {"template": "C"}, "C": {"template": "A"}}, "objects": []})", "",
     "template cycle: A -> B -> C -> A"},
    {"error inside template", R"({"templates": {"T": {"components": [{"type": "Holder", "count": 0.5}]}}})", "",
     "test.json: /templates/T/components/0/count: expected an int"},
    // A template's "../X" is resolved where the template is placed, and refused there (at
    // the text's own place in the file).
    {"relative ref escaping template",
     R"({"templates": {"T": {"components": [{"type": "Holder", "target": "../Nope"}]}},
         "objects": [{"name": "P", "children": [{"template": "T", "name": "A"}]}]})",
     "", "/templates/T/components/0/target: reference '../Nope' names no object"},
    {"error in child",
     obj(R"({"name": "A", "children": [{"name": "C"}, {"name": "D", "components": [{"type": "Marker", "value": "x"}]}]})"),
     "", "test.json: /objects/0/children/1/components/0/value: expected a number"},
    {"physics gravity", R"({"physics": {"gravity": [0, -9.8]}})", "",
     "test.json: /physics/gravity: expected [x, y, z]"},
    {"physics key", R"({"physics": {"gravityy": [0, -9.8, 0]}})", "",
     "/physics/gravityy: unknown key 'gravityy' in physics"},
    {"physics bool", R"({"physics": {"queriesHitTriggers": 1}})", "",
     "/physics/queriesHitTriggers: expected true or false"},
    {"navigation number", R"({"navigation": {"slope": "steep"}})", "",
     "test.json: /navigation/slope: expected a number"},
    {"navigation key", R"({"navigation": {"agentRadus": 0.5}})", "", "/navigation/agentRadus: unknown key"},
    {"navigation block", R"({"navigation": [1]})", "", "/navigation: expected an object"},
    {"include missing", R"({"include": ["nope.json"]})", "",
     "test.json: /include/0: included file 'nope.json' not found"},
    {"include cycle", "", "cycle_a.json", "include cycle: "},
    {"error in included file", "", "bad_include.json",
     "parts/broken.json: /templates/Bad/components/0/offset: expected [x, y, z]"},
    {"unknown scene index", "", "9", "no scene with index 9"},
    {"unknown scene name", "", "nowhere", "no scene 'nowhere'"},
};

// Joins the scene fixture with a table row as parameter, so every row runs as a test of its own
// with a new World and loader.
class SceneErrors : public SceneTest, public ::testing::WithParamInterface<BadCase> {};

// Puts a good scene into a running state, marks it with a changed value, tries the bad input and
// then compares. The message must be returned and logged, and the old scene must still be the same
// objects with the same state, not an equal scene built again.
TEST_P(SceneErrors, RefusedWithFileAndPathAndPreviousSceneKeepsRunning) {
  ASSERT_TRUE(loader->load("first").ok);
  world->step(1.0f / 60);
  // A Ref turns false once its object is destroyed, so holding one across the refusal tells the
  // original player from a rebuilt one at the same path.
  Ref<GameObject> player = at("/Player");
  ASSERT_TRUE(player);
  comp<Holder>("/Player").count = 99;  // a value changed at run time survives the refusal
  const auto linesBefore = world->log().entries().size();

  const BadCase& c = GetParam();
  SceneResult r = c.json.empty() ? loader->load(c.file) : loadJson(c.json);

  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  EXPECT_TRUE(world->log().contains(r.error));
  // The log must have grown too, so a line from before the attempt cannot satisfy the check above.
  EXPECT_GT(world->log().entries().size(), linesBefore);
  ASSERT_TRUE(player) << "the running scene was torn down";
  EXPECT_EQ(world->sceneName(), "first");
  // The file sets 3 here, so a reload of the scene would show up as 3 instead of 99.
  EXPECT_EQ(comp<Holder>("/Player").count, 99);
  // A second Awake would mean that the refused load had started the scene over.
  EXPECT_EQ(comp<Holder>("/Player").awakes, 1);
  EXPECT_TRUE(player->activeInHierarchy());
  // The templates of the running scene have to survive as well, not only its objects.
  EXPECT_NE(world->prototype("Crate"), nullptr);
  // A further frame shows that the world can still be stepped after the refusal.
  world->step(1.0f / 60);
}

// GoogleTest allows only letters, digits and underscores in these names, so "read-only field"
// becomes "read_only_field". Labels must still differ after that change, because duplicate names
// are rejected.
INSTANTIATE_TEST_SUITE_P(BadInput, SceneErrors, ::testing::ValuesIn(kBadCases), [](const auto& info) {
  std::string n = info.param.label;
  // The cast matters because isalnum is undefined for negative values, which a plain char may
  // hold.
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(SceneTest, BrokenSceneListIsReportedWithItsPath) {
  auto dir = std::filesystem::path(::testing::TempDir()) / "outpost_scene_list";
  std::filesystem::create_directories(dir);
  {
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // the loader reads them.
    std::ofstream(dir / "scenes.json") << R"([{"index": 0, "name": "a", "file": 3}])";
    std::ofstream(dir / "a.json") << R"({"objects": [{"name": "A"}]})";
  }
  // Moves the content root away from the fixtures; it has to come before the load so that this
  // folder's scene list is the one consulted.
  world->resources().setRoot(dir);
  // An index can only be resolved through the list, so the fault in its entry 0 surfaces here.
  SceneResult r = loader->load("0");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("scenes.json: /0/file: expected a non-empty string"), std::string::npos) << r.error;
  // A path still loads without the list.
  EXPECT_TRUE(loader->load("a.json").ok);
  // The checks above use EXPECT, which carries on after a failure, so the folder is removed in
  // that case too.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace outpost::scenetest

namespace outpost::scenetest {
namespace {

// An include chain far deeper than any level, and an absolute include of a file that is not
// JSON: each is one refusal that says where, never what the foreign file holds.
TEST_F(SceneTest, IncludeChainAndForeignIncludeAreRefusedByWhereNotWhat) {
  // Gives the two refusals below a running scene that they must leave alone.
  ASSERT_TRUE(loader->load("first").ok);
  auto dir = std::filesystem::path(::testing::TempDir()) / "outpost_include_chain";
  // Clears what an earlier run may have left, so the chain consists of the files written here.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const int files = 200;
  // Each file includes the next, and the last, inc199, holds an empty scene. The chain is
  // therefore sound except for its length, and the refusal can only come from the depth limit of
  // 32.
  for (int i = 0; i < files; ++i)
    std::ofstream(dir / ("inc" + std::to_string(i) + ".json"))
        << (i + 1 < files ? R"({"include": ["inc)" + std::to_string(i + 1) + R"(.json"]})" : R"({"objects": []})");
  SceneResult chain = loader->load((dir / "inc0.json").string());
  EXPECT_FALSE(chain.ok);
  EXPECT_NE(chain.error.find("includes nested deeper than 32 files"), std::string::npos) << chain.error;

  std::ofstream(dir / "secret.txt") << "SECRET-TOKEN 1234\nmore\n";
  SceneResult foreign = loadJson(R"({"include": [")" + (dir / "secret.txt").string() + R"("], "objects": []})");
  EXPECT_FALSE(foreign.ok);
  EXPECT_NE(foreign.error.find("secret.txt: not valid JSON (at line 1, column 1)"), std::string::npos) << foreign.error;
  // Parser messages often quote the text they stopped at, so the words and the quoted first
  // character are all looked for. The search is case-sensitive: the lower-case file name, which
  // the message must hold, does not match "SECRET".
  for (const char* leak : {"SECRET", "'S'", "1234", "more"}) EXPECT_EQ(foreign.error.find(leak), std::string::npos) << leak;
  EXPECT_EQ(world->sceneName(), "first");
  EXPECT_TRUE(at("/Player"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace outpost::scenetest
