/*
 * Turns a scene request into live objects in the World. The request is resolved to a source,
 * SceneStager reads that into a staged tree, and validate tries its field values on scratch
 * components in a separate World; only then is the running scene cleared. Building takes two
 * passes, objects with their components first and field values second. The source of the last
 * successful load is kept for reload. Templates asked for by resource path skip the scratch check:
 * they are built directly and destroyed again if a field is refused.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Core.h"
#include "engine/scene/SceneStaging.h"

namespace outpost {

namespace fs = std::filesystem;

namespace {

bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// One path segment among siblings, as the World resolves it: an exact name first, else
// "Name[k]" for the k-th of that name.
const StagedObject* segment(const std::vector<StagedObject>& siblings, const std::string& seg) {
  for (const auto& s : siblings)
    if (s.name == seg) return &s;
  // Counting starts at zero: "Crate[2]" splits into base "Crate" and index 2 and picks the third
  // sibling called Crate. A sibling whose full name is literally "Crate[2]" has been returned
  // before this point.
  size_t open = seg.rfind('[');
  if (seg.size() > 3 && seg.back() == ']' && open != std::string::npos && open > 0) {
    std::string num = seg.substr(open + 1, seg.size() - open - 2);
    if (allDigits(num) && num.size() < 9) {  // a longer index names nothing
      std::string base = seg.substr(0, open);
      size_t k = std::stoul(num), seen = 0;
      for (const auto& s : siblings)
        if (s.name == base && seen++ == k) return &s;
    }
  }
  return nullptr;
}

// Checks values against the staged scene before the running one is touched. Fields are set
// on scratch components in a World of its own, so every value goes through the same
// FieldTraits as the real build; references resolve in the staged tree and hand back
// stand-in objects that carry the referenced object's component types.
class StagedResolver : public LoadContext {
 public:
  StagedResolver(World& scratch, const StagedScene& scene, GameObject* owner)
      : LoadContext(scratch, owner), scratch_(scratch), scene_(scene) {
    standInRoot_ = scratch.createPrototype("stand-ins", "stand-ins");
  }
  // Must be called before a component's fields are set: relative references start from this node,
  // and inTemplate decides what leaving its topmost ancestor means.
  void setNode(const StagedObject* n, bool inTemplate) {
    node_ = n;
    inTemplate_ = inTemplate;
  }

  GameObject* resolveObject(const std::string& ref) const override {
    if (ref.empty()) throw FieldError("empty reference");
    if (ref[0] == '$') {
      auto it = scene_.templates.find(ref.substr(1));
      if (it == scene_.templates.end()) throw FieldError("reference '" + ref + "' names no template");
      return standIn(it->second);
    }
    if (ref[0] == '/') {
      auto parts = splitPath(ref);
      const StagedObject* cur = parts.empty() ? nullptr : segment(scene_.objects, parts[0]);
      for (size_t i = 1; cur && i < parts.size(); ++i) cur = segment(cur->children, parts[i]);
      if (!cur) throw FieldError("reference '" + ref + "' names no object");
      return standIn(*cur);
    }
    if (ref == "." || ref.rfind("./", 0) == 0 || ref == ".." || ref.rfind("../", 0) == 0) {
      // As LoadContext::resolveObject resolves it in the built scene.
      const StagedObject* cur = node_;
      // Going up from a root object leads to the scene root, which is no object itself but whose
      // children can be named next. From a root object A, "../B" sets this flag and then looks B
      // up among scene_.objects; ".." alone ends with the flag set and is refused below.
      bool atSceneRoot = false;
      for (const std::string& part : splitPath(ref)) {
        if (part == ".") continue;
        if (part == "..") {
          if (atSceneRoot) throw FieldError("reference '" + ref + "' leaves the scene root");
          if (cur->parent)
            cur = cur->parent;
          else if (inTemplate_)
            throw ReferenceBeyondTemplate("reference '" + ref + "' leaves the template");
          else
            atSceneRoot = true;
          continue;
        }
        cur = segment(atSceneRoot ? scene_.objects : cur->children, part);
        atSceneRoot = false;
        if (!cur) throw FieldError("reference '" + ref + "' names no object");
      }
      if (atSceneRoot) throw FieldError("reference '" + ref + "' names the scene root, not an object");
      return standIn(*cur);
    }
    throw FieldError("reference '" + ref + "' must start with '/', '.', '..' or '$'");
  }

 private:
  // Creates one object per staged node on first use and returns the same one afterwards. Its
  // components are created, but their fields stay unset.
  GameObject* standIn(const StagedObject& n) const {
    auto it = standIns_.find(&n);
    if (it != standIns_.end()) return it->second;
    GameObject* o = scratch_.createObject(n.name, standInRoot_);
    for (const auto& c : n.components) o->addComponent(c.type->create());
    standIns_[&n] = o;
    return o;
  }

  World& scratch_;
  const StagedScene& scene_;
  const StagedObject* node_ = nullptr;
  bool inTemplate_ = false;
  GameObject* standInRoot_ = nullptr;
  mutable std::map<const StagedObject*, GameObject*> standIns_;
};

// A template's prototype keeps a field unset when it names something outside the template
// ("../Bar"); each placed copy of the template resolves it where it stands.
void setFields(Component& c, const StagedComponent& sc, const LoadContext& ctx, bool prototype) {
  for (const auto& f : sc.fields) {
    try {
      f.field->set(c, f.value, ctx);
    } catch (const ReferenceBeyondTemplate& e) {
      // Tolerated for a prototype only, which leaves this field as it was and carries on with the
      // next; other failures are rethrown with the field's place in the file.
      if (!prototype) throw SceneError(f.loc, e.what());
    } catch (const std::exception& e) {
      throw SceneError(f.loc, e.what());
    }
  }
}

// Pairs a staged node with the object made from it. The node pointer is valid just as long as the
// staged tree, so the field pass must run before that tree goes away.
struct Built {
  const StagedObject* node;
  GameObject* object;
};

// Objects and components first, all of them; fields later, so that references resolve
// forward as well as backward.
GameObject* createTree(World& w, const StagedObject& n, GameObject* parent, const std::string* templateName,
                       std::vector<Built>& out) {
  // Only the root of a template comes with a template name; its descendants go through
  // createObject because their parent is already a prototype. Everything else is created dormant,
  // with its fields still to come.
  GameObject* o = templateName                      ? w.createPrototype(*templateName, n.name)
                  : parent && parent->isPrototype() ? w.createObject(n.name, parent)
                                                    : w.createDormantObject(n.name, parent);
  o->setTag(n.tag);
  o->setLayer(n.layer);
  o->setStatic(n.isStatic);
  if (!n.active) o->setActive(false);
  Transform& t = o->transform();
  t.setLocalPosition(n.position);
  t.setLocalRotation(Quat::euler(n.rotation));
  t.setLocalScale(n.scale);
  for (const auto& c : n.components) o->addComponent(c.type->create());
  // A parent enters the list before its children, so the first entry is the root; loadTemplate
  // relies on that.
  out.push_back({&n, o});
  for (const auto& child : n.children) createTree(w, child, o, nullptr, out);
  return o;
}

void setTreeFields(World& w, const std::vector<Built>& built) {
  LoadContext ctx(w, nullptr);
  for (const Built& b : built) {
    ctx.setOwner(b.object);
    const auto& comps = b.object->components();
    // Component 0 is the Transform; the staged components follow in order.
    for (size_t i = 0; i < b.node->components.size(); ++i)
      setFields(*comps[i + 1], b.node->components[i], ctx, b.object->isPrototype());
  }
}

}  // namespace

SceneLoader::SceneLoader(World& world) : world_(world) {}

fs::path SceneLoader::contentRoot() const { return world_.resources().root(); }

std::vector<SceneEntry> SceneLoader::sceneList() const {
  SceneStager stager(world_.types(), contentRoot());
  fs::path file = contentRoot() / "scenes.json";
  std::string label = stager.labelFor(file);
  Json doc = SceneStager::parse(SceneStager::readFile(file, label), label);
  SourceLoc loc{label, ""};
  if (!doc.is_array()) throw SceneError(loc, "expected an array of {\"index\", \"name\", \"file\"}");
  std::vector<SceneEntry> out;
  for (size_t i = 0; i < doc.size(); ++i) {
    const Json& e = doc[i];
    SourceLoc el = loc.at(i);
    if (!e.is_object()) throw SceneError(el, "expected {\"index\", \"name\", \"file\"}");
    SceneEntry entry;
    for (const char* key : {"index", "name", "file"})
      if (!e.contains(key)) throw SceneError(el, std::string("missing \"") + key + "\"");
    for (auto& [k, v] : e.items()) {
      if (k == "index") {
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1'000'000)
          throw SceneError(el.at(k), "expected a scene index (a whole number from 0)");
        entry.index = v.get<int>();
      } else if (k == "name" || k == "file") {
        if (!v.is_string() || v.get<std::string>().empty()) throw SceneError(el.at(k), "expected a non-empty string");
        (k == "name" ? entry.name : entry.file) = v.get<std::string>();
      } else {
        throw SceneError(el.at(k), "unknown key '" + k + "'");
      }
    }
    for (const auto& other : out)
      if (other.index == entry.index || other.name == entry.name)
        throw SceneError(el, "scene index or name listed twice");
    out.push_back(entry);
  }
  return out;
}

// Tries the readings of a request in a fixed order: all digits mean a list index and nothing else,
// a bare name is looked up in the list if scenes.json exists, and the rest is a file path. A
// request that holds '/' or ends in ".json" skips the name look-up.
SceneLoader::Source SceneLoader::resolve(const std::string& request) const {
  if (request.empty()) throw SceneError("no scene named");
  const fs::path root = contentRoot();
  bool pathLike = request.find('/') != std::string::npos ||
                  (request.size() > 5 && request.compare(request.size() - 5, 5, ".json") == 0);
  if (allDigits(request)) {
    for (const auto& e : sceneList())
      if (request.size() < 9 && e.index == std::stoi(request)) return Source{root / e.file, "", "", e};
    throw SceneError("no scene with index " + request + " in the scene list");
  }
  std::error_code ec;
  if (!pathLike && fs::is_regular_file(root / "scenes.json", ec)) {
    for (const auto& e : sceneList())
      if (e.name == request) return Source{root / e.file, "", "", e};
  }
  fs::path file = fs::path(request).is_absolute() ? fs::path(request) : root / request;
  // The suffix is appended to the whole name, not swapped for an extension: "Level.1" becomes
  // "Level.1.json".
  if (!fs::is_regular_file(file, ec) && file.extension() != ".json") file += ".json";
  if (!fs::is_regular_file(file, ec))
    throw SceneError("no scene '" + request + "': neither a listed scene nor a file below " + root.string());
  return Source{file, "", "", std::nullopt};
}

SceneResult SceneLoader::fail(const std::string& message) {
  world_.log().error("scene not loaded: " + message);
  return SceneResult{false, message, ""};
}

SceneResult SceneLoader::load(const std::string& request) {
  if (world_.inFrame()) return fail("a scene cannot be replaced during a frame; use World::loadScene");
  try {
    return loadSource(resolve(request));
  } catch (const SceneError& e) {
    return fail(e.what());
  }
}

SceneResult SceneLoader::loadFromString(const std::string& json, const std::string& fileLabel) {
  if (world_.inFrame()) return fail("a scene cannot be replaced during a frame; use World::loadScene");
  return loadSource(Source{std::nullopt, json, fileLabel, std::nullopt});
}

SceneResult SceneLoader::reload() {
  if (!last_) return fail("no scene has been loaded");
  if (world_.inFrame()) return fail("a scene cannot be replaced during a frame; use World::loadScene");
  // A copy, because loadSource assigns to last_. The path found by the first load is used as it
  // is: the scene list is not consulted again, but the file is read afresh.
  Source src = *last_;
  return loadSource(src);
}

SceneResult SceneLoader::loadSource(const Source& src) {
  StagedScene staged;
  try {
    SceneStager stager(world_.types(), contentRoot());
    staged = src.file ? stager.stageFile(*src.file) : stager.stageString(src.json, src.label);
    validate(staged);
  } catch (const SceneError& e) {
    return fail(e.what());
  } catch (const std::exception& e) {
    // Whatever else a malformed file provokes is still a refusal, never an escape.
    return fail((src.file ? src.file->string() : src.label) + ": " + e.what());
  }

  // The scene's own name and index win over those of the scene list; without either, the name is
  // the file's stem and the index -1. "Maps/Cave.json" with no name becomes "Cave".
  std::string name = staged.name;
  if (name.empty())
    name = src.entry ? src.entry->name : fs::path(src.file ? src.file->string() : src.label).stem().string();
  int index = staged.index ? *staged.index : src.entry ? src.entry->index : -1;

  // The unloading notice goes out before the old scene is cleared. The template cache is dropped
  // along with that scene, so the new one builds its own prototypes on demand.
  world_.notifySceneUnloading();
  world_.clearScene();
  resourceTemplates_.clear();
  try {
    build(staged);
  } catch (const std::exception& e) {
    // Everything was checked beforehand; a setter that still refuses leaves no half scene.
    world_.clearScene();
    world_.setCurrentScene("", -1);
    return fail(std::string("the scene failed while being built: ") + e.what());
  }
  // Recorded only on success: after a failed load, reload goes back to the last scene that worked.
  last_ = src;
  world_.setCurrentScene(name, index);
  world_.finishSceneLoad(staged.settings);
  world_.log().info("scene '" + name + "' loaded");
  return SceneResult{true, "", name};
}

// Reports a problem by letting the SceneError from setFields escape to loadSource. All values of
// one component type are set on the same scratch component, one after another, as only a setter's
// refusal matters here and not the resulting state.
void SceneLoader::validate(const StagedScene& s) {
  World scratch(world_.types());
  scratch.resources().setRoot(contentRoot());
  scratch.resources().setSoundFolders(world_.resources().soundFolders());
  GameObject* host = scratch.createPrototype("scratch", "scratch");
  std::map<const TypeInfo*, Component*> scratchOf;
  StagedResolver ctx(scratch, s, host);
  // In file order, so that the first offence is the one reported.
  auto check = [&](const StagedObject& n, bool inTemplate, auto& self) -> void {
    ctx.setNode(&n, inTemplate);
    for (const auto& c : n.components) {
      Component*& comp = scratchOf[c.type];
      if (!comp) comp = host->addComponent(c.type->create());
      setFields(*comp, c, ctx, inTemplate);
    }
    for (const auto& child : n.children) self(child, inTemplate, self);
  };
  for (const auto& [name, t] : s.templates) check(t, true, check);
  for (const auto& o : s.objects) check(o, false, check);
}

// All objects and templates go into one list before any field is set, so that a scene object can
// refer to a template and a template to a scene object. The list points into s.
void SceneLoader::build(const StagedScene& s) {
  std::vector<Built> built;
  for (const auto& o : s.objects) createTree(world_, o, nullptr, nullptr, built);
  for (const auto& [name, t] : s.templates) createTree(world_, t, nullptr, &name, built);
  setTreeFields(world_, built);
}

GameObject* SceneLoader::loadTemplate(const std::string& path) {
  auto cached = resourceTemplates_.find(path);
  if (cached != resourceTemplates_.end() && cached->second) return cached->second.get();
  const fs::path rel = path;
  bool outside = path.empty() || rel.is_absolute();
  // Looks at whole path parts: "Items/../Key" is refused, while a name such as "a..b" passes.
  for (const auto& part : rel) outside = outside || part == "..";
  if (outside) {
    world_.log().error("template '" + path + "': not a resource path below the content root");
    return nullptr;
  }
  fs::path file = contentRoot() / rel;
  if (file.extension() != ".json") file += ".json";
  std::vector<Built> built;
  try {
    SceneStager stager(world_.types(), contentRoot());
    StagedObject staged = stager.stageTemplateFile(file);
    createTree(world_, staged, nullptr, &path, built);
    setTreeFields(world_, built);
  } catch (const std::exception& e) {
    // Part of the template may already be in the World; destroying the root, the first entry,
    // removes what hangs below it. The staged tree is gone by now, so only the object half of
    // built may be used.
    if (!built.empty()) world_.destroyImmediate(built.front().object);
    world_.log().error("template '" + path + "' not loaded: " + e.what());
    return nullptr;
  }
  resourceTemplates_[path] = built.front().object;
  return built.front().object;
}

}  // namespace outpost
