// Scene files by shape rather than by byte: the input is a short program whose steps build a
// scene with deep nesting, long template and include chains, doubling templates, many objects,
// navigation blocks and product components with edge values. A few bytes thus stand for a file
// of megabytes, which byte-level mutation of real scenes never reaches. Each scene is refused
// with an error, or loads, runs two frames and is replaced.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzWorld.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() { return n ? (--n, *p++) : 0; }
  unsigned u16() { return byte() | (byte() << 8); }
};

std::string nested(unsigned depth) {
  std::string s;
  for (unsigned i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
  s += R"({"name": "Leaf"})";
  for (unsigned i = 0; i < depth; ++i) s += "]}";
  return s;
}

const char* const kValues[] = {"0", "-1", "2147483647", "-2147483648", "4294967296", "1e38", "-1e39", "1e-45",
                               "0.5", "\"\"", "\"/UI\"", "\"..\"", "\"$T0\"", "[]", "[1, 2, 3]", "{}",
                               "null", "true", "\"Monster\"", "[[[[]]]]", "\"/Player/Camera\"", "9e18"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace outpost;
  static auto world = fuzz::makeWorld(fuzz::sourcePath("content"));
  static const std::string includeDir = [] {
    std::string d = "/tmp/outpost-shape-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(d);
    return d;
  }();
  const TypeRegistry& types = world->types();
  std::vector<const TypeInfo*> creatable;
  for (const auto& [name, t] : types.all())
    if (t->create) creatable.push_back(t);

  Reader in{data, size};
  std::string templates, objects, navigation, includes;
  auto addObject = [&](const std::string& o) { objects += (objects.empty() ? "" : ", ") + o; };
  auto addTemplate = [&](const std::string& t) { templates += (templates.empty() ? "" : ", ") + t; };
  int templateCount = 0;
  for (int steps = 0; in.n && steps < 16; ++steps) {
    switch (in.byte() % 8) {
      case 0: {  // many objects, flat or in groups
        unsigned count = in.u16() * 10, group = in.byte() + 1;
        for (unsigned i = 0; i < count; i += group) {
          std::string o = R"({"name": "G", "children": [)";
          for (unsigned c = 1; c < group && i + c < count; ++c) o += (c > 1 ? "," : "") + std::string(R"({"name": "C"})");
          addObject(o + "]}");
        }
        break;
      }
      case 1:  // nesting, by hand
        addObject(nested(in.u16() % 2000));
        break;
      case 2: {  // templates built on templates
        unsigned len = in.u16() % 30000;
        std::string base = "I" + std::to_string(templateCount++);
        addTemplate("\"" + base + "_0\": {}");
        for (unsigned i = 1; i < len; ++i)
          addTemplate("\"" + base + "_" + std::to_string(i) + R"(": {"template": ")" + base + "_" +
                      std::to_string(i - 1) + "\"}");
        addObject(R"({"template": ")" + base + "_" + std::to_string(len ? len - 1 : 0) + "\"}");
        break;
      }
      case 3: {  // templates whose children are two copies of the one before
        unsigned k = in.byte() % 40;
        std::string base = "D" + std::to_string(templateCount++);
        addTemplate("\"" + base + "_0\": {}");
        for (unsigned i = 1; i <= k; ++i) {
          std::string prev = base + "_" + std::to_string(i - 1);
          addTemplate("\"" + base + "_" + std::to_string(i) + R"(": {"children": [{"template": ")" + prev +
                      R"(", "name": "a"}, {"template": ")" + prev + R"(", "name": "b"}]})");
        }
        addObject(R"({"template": ")" + base + "_" + std::to_string(k) + "\"}");
        break;
      }
      case 4: {  // includes that include the next
        unsigned len = in.byte();
        std::string stem = includeDir + "/chain" + std::to_string(templateCount++) + "_";
        for (unsigned i = 0; i < len; ++i)
          std::ofstream(stem + std::to_string(i) + ".json")
              << (i + 1 < len ? R"({"include": [")" + stem + std::to_string(i + 1) + R"(.json"]})" : "{}");
        if (len) includes += (includes.empty() ? "\"" : ", \"") + stem + "0.json\"";
        break;
      }
      case 5: {  // a product component with edge values in its fields
        if (creatable.empty()) break;
        const TypeInfo* t = creatable[in.byte() % creatable.size()];
        auto fields = t->allFields();
        std::string c = R"({"type": ")" + t->name + "\"";
        for (unsigned f = in.byte() % 6; f-- > 0 && !fields.empty();) {
          const FieldInfo* field = fields[in.byte() % fields.size()];
          if (field->readOnly || !field->set) continue;
          c += ", \"" + field->name + "\": " + kValues[in.byte() % (sizeof kValues / sizeof *kValues)];
        }
        addObject(R"({"name": "Thing", "components": [)" + c + "}]}");
        break;
      }
      case 6: {  // a navigation block
        const char* sizes[] = {"0.002", "0.01", "0.1", "0.3", "1", "50", "0"};
        navigation = std::string(R"("navigation": {"cellSize": )") + sizes[in.byte() % 7] +
                     R"(, "tileSize": )" + std::to_string(8 + in.u16() % 1017) + "},";
        addObject(R"({"name": "Floor", "static": true, "scale": [300, 1, 300],
                      "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})");
        break;
      }
      case 7:  // a spawner copying the object it sits in
        addObject(R"({"name": "Nest", "components": [{"type": "EnemuCreate", "Monster": ".", "limit_monsters": )" +
                  std::to_string(in.u16() * 4) + "}]}");
        break;
    }
  }
  std::string json = "{\"format\": 1, " + navigation + "\"include\": [" + includes + "], \"templates\": {" +
                     templates + "}, \"objects\": [" + objects + "]}";
  auto& loader = world->require<SceneLoader>();
  SceneResult r = loader.loadFromString(json, "shape.json");
  if (!r.ok && r.error.empty()) __builtin_trap();  // a refusal always says why
  if (r.ok) {
    world->step(1.0f / 60);
    world->step(1.0f / 60);
  }
  if (!loader.loadFromString(R"({"format": 1, "objects": [{"name": "Empty"}]})", "empty.json").ok) __builtin_trap();
  world->log().takeNew();
  return 0;
}
