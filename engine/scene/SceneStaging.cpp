/*
 * Reads scene JSON into a staged tree without touching any World. readDocument walks a file and
 * its includes and merely collects templates, objects and patches in a Pending record; finish then
 * resolves the templates, stages the objects, applies the patches and links parents, in that
 * order. Templates, objects, patches and children pass through applyDefinition, which changes only
 * what the JSON mentions, so overriding works alike for them. Problems in the input are thrown as
 * SceneError with the file and, where known, a JSON pointer. Pending also holds the running object
 * count and the chains that reveal cycles.
 */
#include "engine/scene/SceneStaging.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/JsonText.h"
#include "engine/core/Limits.h"
#include "engine/core/Transform.h"

namespace outpost {

namespace fs = std::filesystem;

// Extends the JSON Pointer by one key. '~' and '/' have a meaning of their own in a pointer and
// are escaped, so the key "a/b~c" is appended as "/a~1b~0c".
SourceLoc SourceLoc::at(const std::string& key) const {
  std::string escaped;
  escaped.reserve(key.size());
  for (char c : key) {
    if (c == '~')
      escaped += "~0";
    else if (c == '/')
      escaped += "~1";
    else
      escaped += c;
  }
  return {file, pointer + "/" + escaped};
}

SourceLoc SourceLoc::at(size_t index) const { return {file, pointer + "/" + std::to_string(index)}; }

SceneError::SceneError(const SourceLoc& loc, const std::string& what)
    : std::runtime_error(loc.file + ": " + (loc.pointer.empty() ? std::string("/") : loc.pointer) + ": " + what) {}

// Parent pointers are addresses, so copying or moving a staged object leaves its children pointing
// at the old one. This has to run once the tree has reached its final place.
void linkParents(StagedObject& o, StagedObject* parent) {
  o.parent = parent;
  for (auto& c : o.children) linkParents(c, &o);
}

namespace {

// Wants exactly three numbers. jsonFloat reports a value it refuses as a FieldError, which is
// rethrown here with the file and pointer.
Vec3 readVec3(const Json& j, const SourceLoc& loc) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    throw SceneError(loc, "expected [x, y, z]");
  try {
    return {jsonFloat(j[0]), jsonFloat(j[1]), jsonFloat(j[2])};
  } catch (const FieldError& e) {
    throw SceneError(loc, e.what());
  }
}

bool readBool(const Json& j, const SourceLoc& loc) {
  if (!j.is_boolean()) throw SceneError(loc, "expected true or false");
  return j.get<bool>();
}

std::string readString(const Json& j, const SourceLoc& loc, const char* what = "a string") {
  if (!j.is_string()) throw SceneError(loc, std::string("expected ") + what);
  return j.get<std::string>();
}

int readInt(const Json& j, const SourceLoc& loc) {
  // Tested first because is_number_integer is also true for unsigned values, and one beyond the
  // long long range would wrap in get<long long>. An unsigned value too large for an int ends in
  // the throw below.
  if (j.is_number_unsigned()) {
    if (j.get<unsigned long long>() <= INT32_MAX) return static_cast<int>(j.get<unsigned long long>());
  } else if (j.is_number_integer()) {
    long long v = j.get<long long>();
    if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
  } else if (j.is_number_float()) {
    // A number written with a fraction or exponent is accepted when it is whole: 3.0 gives 3,
    // while 3.5 is cut to 3, no longer compares equal and is refused.
    double d = j.get<double>();
    // The range first: casting a double beyond it is undefined.
    if (d >= INT32_MIN && d <= INT32_MAX && d == static_cast<double>(static_cast<long long>(d)))
      return static_cast<int>(d);
  }
  throw SceneError(loc, "expected a whole number");
}

// The keys and value kinds of the scene-level blocks handed to the engine systems.
enum class Kind { Number, Bool, Vec3 };
const std::map<std::string, std::map<std::string, Kind>>& blockKeys() {
  static const std::map<std::string, std::map<std::string, Kind>> keys = {
      {"physics", {{"gravity", Kind::Vec3}, {"queriesHitTriggers", Kind::Bool}}},
      {"navigation",
       {{"agentRadius", Kind::Number},
        {"agentHeight", Kind::Number},
        {"cellSize", Kind::Number},
        {"cellHeight", Kind::Number},
        {"climb", Kind::Number},
        {"slope", Kind::Number},
        {"tileSize", Kind::Number}}},
  };
  return keys;
}

// Merges key by key rather than replacing the block: if an included file sets cellSize and the
// including file sets slope, both stay, and for the same key the later call wins. block must be a
// name in blockKeys, or at throws.
void mergeBlock(const std::string& block, const Json& j, const SourceLoc& loc, Json& settings) {
  if (!j.is_object()) throw SceneError(loc, "expected an object");
  const auto& allowed = blockKeys().at(block);
  for (auto& [k, v] : j.items()) {
    auto it = allowed.find(k);
    if (it == allowed.end()) throw SceneError(loc.at(k), "unknown key '" + k + "' in " + block);
    switch (it->second) {
      case Kind::Number:
        if (!v.is_number()) throw SceneError(loc.at(k), "expected a number");
        break;
      case Kind::Bool:
        readBool(v, loc.at(k));
        break;
      case Kind::Vec3:
        readVec3(v, loc.at(k));
        break;
    }
    settings[block][k] = v;
  }
}

// A field's place in its type's registration order (base fields first).
size_t fieldOrder(const TypeInfo& t, const FieldInfo* f) {
  // The types are walked from the root of the hierarchy down to t, adding up field counts. With
  // two base fields, the second field of a derived type gets 2 + 1 = 3. Fields are recognised by
  // address, so f must point into one of these lists; otherwise the total is returned.
  size_t before = 0;
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* c = &t; c; c = c->base) chain.push_back(c);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const auto& fields = (*it)->fields;
    for (size_t i = 0; i < fields.size(); ++i)
      if (&fields[i] == f) return before + i;
    before += fields.size();
  }
  return before;
}

std::string chain(const std::vector<std::string>& names, const std::string& last) {
  std::string s;
  for (const auto& n : names) s += n + " -> ";
  return s + last;
}

}  // namespace

SceneStager::SceneStager(const TypeRegistry& types, fs::path contentRoot)
    : types_(types), root_(std::move(contentRoot)) {}

// Gives a file below the content root the same label however its path was written. Only the text
// of the paths is compared, so links are not followed. A file outside the root, whose relative
// path is empty or starts with "..", keeps its own normalised path.
std::string SceneStager::labelFor(const fs::path& file) const {
  std::error_code ec;
  fs::path absFile = fs::absolute(file, ec).lexically_normal();
  fs::path absRoot = fs::absolute(root_, ec).lexically_normal();
  fs::path rel = absFile.lexically_relative(absRoot);
  if (!rel.empty() && *rel.begin() != "..") return (root_ / rel).lexically_normal().generic_string();
  return file.lexically_normal().generic_string();
}

std::string SceneStager::readFile(const fs::path& file, const std::string& label) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw SceneError(label + ": no such file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError(label + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Json SceneStager::parse(const std::string& text, const std::string& label) {
  // The message names where the text stops being JSON, never what it holds: the file may be
  // anything at all (an absolute include can name any file on the machine).
  try {
    return parseJsonBounded(text);
  } catch (const Json::parse_error& e) {
    const size_t pos = std::min(e.byte ? e.byte - 1 : 0, text.size());
    const auto stop = text.begin() + static_cast<long>(pos);
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), stop, '\n'));
    const size_t lineStart = pos ? text.rfind('\n', pos - 1) : std::string::npos;
    const size_t column = pos - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
    throw SceneError(label + ": not valid JSON (at line " + std::to_string(line) + ", column " +
                     std::to_string(column) + ")");
  } catch (const Json::exception&) {
    // out_of_range: a number beyond a double (1e400).
    throw SceneError(label + ": not valid JSON: a number beyond the range of a double");
  } catch (const JsonTooDeep& e) {
    throw SceneError(label + ": " + e.what());
  }
}

// Puts the file itself on the include stack, so that an include leading back to it counts as a
// cycle. A stack of exactly one entry is also how readDocument knows the top document.
StagedScene SceneStager::stageFile(const fs::path& file) {
  std::string label = labelFor(file);
  Json doc = parse(readFile(file, label), label);
  StagedScene out;
  Pending p;
  std::error_code ec;
  std::string canon = fs::weakly_canonical(file, ec).string();
  p.included.insert(canon);
  p.stack.push_back(canon);
  p.stackLabels.push_back(label);
  readDocument(doc, label, file.parent_path(), out, p);
  finish(out, p);
  return out;
}

// There is no directory to start from, so relative includes are looked up from the content root.
// The label takes the file's place on the stack.
StagedScene SceneStager::stageString(const std::string& json, const std::string& label) {
  Json doc = parse(json, label);
  StagedScene out;
  Pending p;
  p.stack.push_back(label);
  p.stackLabels.push_back(label);
  readDocument(doc, label, root_, out, p);
  finish(out, p);
  return out;
}

// Accepts two shapes. A scene document is staged in full and must yield one clear candidate: the
// template named like the file, else the only template, else the only object if there are no
// templates. So Key.json holding templates Key and Lock gives Key. Any other JSON object is itself
// the definition, named after the file unless it has a "name".
StagedObject SceneStager::stageTemplateFile(const fs::path& file) {
  std::string label = labelFor(file);
  Json doc = parse(readFile(file, label), label);
  std::string stem = file.stem().string();
  SourceLoc loc{label, ""};
  if (!doc.is_object()) throw SceneError(loc, "expected an object");
  bool isDocument =
      doc.contains("format") || doc.contains("templates") || doc.contains("objects") || doc.contains("include");
  StagedScene s;
  Pending p;
  StagedObject out;
  if (isDocument) {
    std::error_code ec;
    std::string canon = fs::weakly_canonical(file, ec).string();
    p.included.insert(canon);
    p.stack.push_back(canon);
    p.stackLabels.push_back(label);
    readDocument(doc, label, file.parent_path(), s, p);
    finish(s, p);
    if (s.templates.count(stem))
      out = s.templates.at(stem);
    else if (s.templates.size() == 1)
      out = s.templates.begin()->second;
    else if (s.templates.empty() && s.objects.size() == 1)
      out = s.objects.front();
    else
      throw SceneError(loc, "holds no single template (name one '" + stem + "')");
  } else {
    StagedObject o;
    if (doc.contains("template")) {
      o = instanceOf(readString(doc["template"], loc.at("template"), "a template name"), loc.at("template"), p);
    } else {
      o.name = stem;
    }
    applyDefinition(o, doc, loc, p);
    o.loc = loc;
    out = std::move(o);
  }
  linkParents(out, nullptr);
  return out;
}

// Checks the outer shape of templates, objects and patches and stores their raw JSON. They are not
// staged yet, because a template may be defined later, or in another file, than the object that
// uses it.
void SceneStager::readDocument(const Json& doc, const std::string& label, const fs::path& dir, StagedScene& out,
                               Pending& p) {
  SourceLoc loc{label, ""};
  if (!doc.is_object()) throw SceneError(loc, "expected an object");
  // Only the outermost file names the scene; name and index in an included file are checked and
  // then ignored.
  bool top = p.stack.size() == 1;
  // Included files first, so that the including file's blocks override theirs.
  if (doc.contains("include")) {
    const Json& inc = doc["include"];
    SourceLoc il = loc.at("include");
    if (!inc.is_array()) throw SceneError(il, "expected an array of file names");
    for (size_t i = 0; i < inc.size(); ++i) include(inc[i], il.at(i), dir, out, p);
  }
  for (auto& [k, v] : doc.items()) {
    SourceLoc kl = loc.at(k);
    if (k == "include") continue;
    if (k == "format") {
      if (!v.is_number_integer() || v.get<long long>() != 1) throw SceneError(kl, "unsupported format (expected 1)");
    } else if (k == "name") {
      std::string n = readString(v, kl);
      if (top) out.name = n;
    } else if (k == "index") {
      int i = readInt(v, kl);
      if (top) out.index = i;
    } else if (k == "physics" || k == "navigation") {
      mergeBlock(k, v, kl, out.settings);
    } else if (k == "templates") {
      if (!v.is_object()) throw SceneError(kl, "expected an object of templates by name");
      for (auto& [name, def] : v.items()) {
        SourceLoc tl = kl.at(name);
        if (name.empty()) throw SceneError(tl, "a template needs a name");
        if (!def.is_object()) throw SceneError(tl, "expected an object");
        auto it = p.templates.find(name);
        if (it != p.templates.end())
          throw SceneError(tl, "template '" + name + "' is already defined in " + it->second.loc.file);
        p.templates[name] = RawTemplate{def, tl, false, std::nullopt};
      }
    } else if (k == "objects") {
      if (!v.is_array()) throw SceneError(kl, "expected an array of objects");
      // Included files were read first, so their objects stand before this file's own and their
      // patches run earlier, which lets the including file's patch win.
      for (size_t i = 0; i < v.size(); ++i) p.objects.emplace_back(v[i], kl.at(i));
    } else if (k == "patches") {
      if (!v.is_array()) throw SceneError(kl, "expected an array of patches");
      for (size_t i = 0; i < v.size(); ++i) p.patches.emplace_back(v[i], kl.at(i));
    } else {
      throw SceneError(kl, "unknown key '" + k + "'");
    }
  }
}

void SceneStager::include(const Json& entry, const SourceLoc& loc, const fs::path& dir, StagedScene& out, Pending& p) {
  std::string name = readString(entry, loc, "a file name");
  fs::path file = name;
  std::error_code ec;
  if (file.is_relative()) {
    fs::path nextToIncluder = dir / file;
    file = fs::is_regular_file(nextToIncluder, ec) ? nextToIncluder : root_ / file;
  }
  if (!fs::is_regular_file(file, ec)) throw SceneError(loc, "included file '" + name + "' not found");
  std::string canon = fs::weakly_canonical(file, ec).string();
  std::string label = labelFor(file);
  // This test must come before the one for repeated files: a file on the stack has also been
  // inserted into included, so a cycle would otherwise be skipped as a mere repetition. If A
  // includes B and B includes A, the message shows "A -> B -> A".
  if (std::find(p.stack.begin(), p.stack.end(), canon) != p.stack.end())
    throw SceneError(loc, "include cycle: " + chain(p.stackLabels, label));
  // A file reached twice (not in a cycle) contributes once.
  if (!p.included.insert(canon).second) return;
  if (p.stack.size() > static_cast<size_t>(limits::kMaxIncludeDepth))
    throw SceneError(loc, "includes nested deeper than " + std::to_string(limits::kMaxIncludeDepth) + " files");
  Json doc = parse(readFile(file, label), label);
  p.stack.push_back(canon);
  p.stackLabels.push_back(label);
  readDocument(doc, label, file.parent_path(), out, p);
  p.stack.pop_back();
  p.stackLabels.pop_back();
}

// The order matters. Templates come first, unused ones too, so that their mistakes are reported.
// Patches wait until the objects of all files exist. Parents are linked after the last change,
// since adding a child or an object can move others.
void SceneStager::finish(StagedScene& out, Pending& p) {
  for (auto& [name, t] : p.templates) resolveTemplate(name, t.loc, p);
  out.objects.reserve(p.objects.size());
  for (auto& [def, loc] : p.objects) out.objects.push_back(stageObject(def, loc, p));
  for (auto& [def, loc] : p.patches) applyPatch(out.objects, def, loc, p);
  for (auto& o : out.objects) linkParents(o, nullptr);
  // The resolved templates are not needed for staging any more: moved, not copied.
  for (auto& [name, t] : p.templates) {
    StagedObject& placed = out.templates[name] = std::move(*t.resolved);
    linkParents(placed, nullptr);
  }
}

// Subtracting from the limit avoids a sum that could overflow; objectCount never exceeds the
// limit, so the difference cannot go below zero. With a limit of 100 and 95 counted, 5 more pass
// and 6 are refused.
void SceneStager::countObjects(size_t n, const SourceLoc& loc, Pending& p) {
  if (n > limits::kMaxObjects - p.objectCount)
    throw SceneError(loc, "the scene would create more than " + std::to_string(limits::kMaxObjects) +
                              " objects (templates expanded)");
  p.objectCount += n;
}

namespace {
// Height of a staged tree; called only on trees whose parts were checked already, so the
// recursion is bounded by the hierarchy limit plus one file's own nesting.
int treeHeight(const StagedObject& o) {
  int h = 0;
  for (const auto& c : o.children) h = std::max(h, treeHeight(c));
  return h + 1;
}
size_t treeSize(const StagedObject& o) {
  size_t n = 1;
  for (const auto& c : o.children) n += treeSize(c);
  return n;
}
}  // namespace

// A lone object has height 1. The tree is measured after its definition is applied, since
// templates used further down add levels that the JSON itself does not show.
void SceneStager::checkDepth(const StagedObject& o, const SourceLoc& loc) {
  if (treeHeight(o) > limits::kMaxHierarchyDepth)
    throw SceneError(loc, "objects nested deeper than " + std::to_string(limits::kMaxHierarchyDepth) +
                              " levels (templates expanded)");
}

// Counts before it copies, so an expansion that grows too large is refused before it takes memory.
// If T0 is one object and each next template has two children made from the one before, the sizes
// run 1, 3, 7, and T10 would hold 2047. The caller may change its copy freely; parent links in it
// are set later by linkParents.
StagedObject SceneStager::instanceOf(const std::string& name, const SourceLoc& usedAt, Pending& p) {
  resolveTemplate(name, usedAt, p);
  const RawTemplate& t = p.templates.at(name);
  countObjects(t.size, usedAt, p);
  return *t.resolved;
}

// A patch changes an object that an included file defines, as a template's use overrides
// the template: {"path": "/Player", "active": false, "components": [...], "children": [...]}.
// The path is absolute, "Name[k]" picks the k-th of same-named siblings; the name stays.
void SceneStager::applyPatch(std::vector<StagedObject>& objects, const Json& patch, const SourceLoc& loc,
                             Pending& p) {
  if (!patch.is_object()) throw SceneError(loc, "expected an object");
  auto pj = patch.find("path");
  if (pj == patch.end()) throw SceneError(loc, "a patch needs a \"path\"");
  const std::string path = readString(*pj, loc.at("path"), "an object path");
  if (path.size() < 2 || path[0] != '/') throw SceneError(loc.at("path"), "expected an absolute path (\"/A/B\")");
  // Goes down one segment at a time, level being the siblings to search next. A trailing slash
  // yields an empty last segment, which matches no object, so "/A/" is refused.
  std::vector<StagedObject>* level = &objects;
  StagedObject* target = nullptr;
  for (size_t start = 1; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    size_t nth = 0;
    if (auto open = name.rfind('['); open != std::string::npos && name.back() == ']') {
      const std::string digits = name.substr(open + 1, name.size() - open - 2);
      if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        throw SceneError(loc.at("path"), "bad sibling index in '" + name + "'");
      nth = std::stoul(digits);
      name.resize(open);
    }
    // nth-- runs only when the name matches and is compared before it drops. For "Crate[1]" the
    // first Crate compares 1 with 0 and is passed over, the second compares 0 with 0 and is taken.
    // A segment without an index takes the first match.
    target = nullptr;
    for (StagedObject& o : *level)
      if (o.name == name && nth-- == 0) {
        target = &o;
        break;
      }
    if (!target) throw SceneError(loc.at("path"), "no object at '" + path + "' to patch");
    level = &target->children;
    start = end + 1;
  }
  // applyDefinition refuses keys it does not know, so "path" is taken out of a copy first.
  Json def = patch;
  def.erase("path");
  if (def.contains("name") || def.contains("template"))
    throw SceneError(loc, "a patch changes an object; it cannot rename it or give it a template");
  applyDefinition(*target, def, loc, p);
}

// Resolves on demand and remembers the result, so a template is built once however often it is
// used. usedAt is the place blamed for an unknown name, a cycle or too much depth.
const StagedObject& SceneStager::resolveTemplate(const std::string& name, const SourceLoc& usedAt, Pending& p) {
  auto it = p.templates.find(name);
  if (it == p.templates.end()) throw SceneError(usedAt, "unknown template '" + name + "'");
  RawTemplate& t = it->second;
  if (t.resolved) return *t.resolved;
  if (t.resolving) throw SceneError(usedAt, "template cycle: " + chain(p.resolvingChain, name));
  if (p.resolvingChain.size() >= static_cast<size_t>(limits::kMaxTemplateDepth))
    throw SceneError(usedAt, "templates built on templates deeper than " +
                                 std::to_string(limits::kMaxTemplateDepth) + " levels (from '" +
                                 p.resolvingChain.front() + "')");
  // Set before the base and the children are staged, as both can lead back here. If A is built on
  // B and B has a child made from A, the second call for A finds the mark and reports "A -> B ->
  // A".
  t.resolving = true;
  p.resolvingChain.push_back(name);
  StagedObject o;
  // instanceOf counts the base's objects, root included, so only a template without a base adds 1
  // for its root.
  if (t.def.contains("template")) {
    SourceLoc tl = t.loc.at("template");
    o = instanceOf(readString(t.def["template"], tl, "a template name"), tl, p);
  } else {
    countObjects(1, t.loc, p);
  }
  o.name = name;
  applyDefinition(o, t.def, t.loc, p);
  o.loc = t.loc;
  checkDepth(o, t.loc);
  t.resolving = false;
  p.resolvingChain.pop_back();
  // Measured last, because the definition may have added children; instanceOf adds this number to
  // the count at each use.
  t.size = treeSize(o);
  t.resolved = std::move(o);
  return *t.resolved;
}

// An object made from a template may leave out its name and then keeps the template's. The
// template goes in first, so that the definition's own keys override it.
StagedObject SceneStager::stageObject(const Json& def, const SourceLoc& loc, Pending& p) {
  if (!def.is_object()) throw SceneError(loc, "expected an object");
  StagedObject o;
  auto t = def.find("template");
  if (t != def.end())
    o = instanceOf(readString(*t, loc.at("template"), "a template name"), loc.at("template"), p);
  else if (!def.contains("name"))
    throw SceneError(loc, "an object needs a \"name\"");
  else
    countObjects(1, loc, p);
  applyDefinition(o, def, loc, p);
  o.loc = loc;
  checkDepth(o, loc);
  return o;
}

// Touches only the keys that are present and leaves the rest of o as it was, be that a default or
// something inherited. The object itself is not counted here, only what its children add.
void SceneStager::applyDefinition(StagedObject& o, const Json& def, const SourceLoc& loc, Pending& p) {
  if (!def.is_object()) throw SceneError(loc, "expected an object");
  for (auto& [k, v] : def.items()) {
    SourceLoc kl = loc.at(k);
    if (k == "name") {
      std::string n = readString(v, kl);
      if (n.empty()) throw SceneError(kl, "an object's name cannot be empty");
      // A slash would make the object unreachable by path.
      if (n.find('/') != std::string::npos) throw SceneError(kl, "an object's name cannot hold '/'");
      o.name = n;
    } else if (k == "template") {
      readString(v, kl, "a template name");  // applied by the caller, before the other keys
    } else if (k == "tag") {
      o.tag = readString(v, kl);
    } else if (k == "layer") {
      int l = readInt(v, kl);
      if (l < 0 || l > 31) throw SceneError(kl, "layer must be 0 to 31");
      o.layer = l;
    } else if (k == "active") {
      o.active = readBool(v, kl);
    } else if (k == "static") {
      o.isStatic = readBool(v, kl);
    } else if (k == "position") {
      o.position = readVec3(v, kl);
    } else if (k == "rotation") {
      o.rotation = readVec3(v, kl);
    } else if (k == "scale") {
      o.scale = readVec3(v, kl);
    } else if (k == "components") {
      applyComponents(o, v, kl);
    } else if (k == "children") {
      applyChildren(o, v, kl, p);
    } else {
      throw SceneError(kl, "unknown key '" + k + "'");
    }
  }
}

void SceneStager::applyComponents(StagedObject& o, const Json& list, const SourceLoc& loc) {
  if (!list.is_array()) throw SceneError(loc, "expected an array of components");
  // Components inherited from a template are overridden by type, each at most once, so that
  // a template's second collider can be overridden by the second entry of that type.
  const size_t inherited = o.components.size();
  std::vector<bool> matched(inherited, false);
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    SourceLoc cl = loc.at(i);
    if (!c.is_object()) throw SceneError(cl, "expected a component object");
    auto tj = c.find("type");
    if (tj == c.end()) throw SceneError(cl, "a component needs a \"type\"");
    std::string typeName = readString(*tj, cl.at("type"), "a type name");
    const TypeInfo* type = types_.find(typeName);
    if (!type) throw SceneError(cl.at("type"), "unknown component type '" + typeName + "'");
    if (type == &Transform::staticType())
      throw SceneError(cl.at("type"), "every object has its Transform; use position, rotation and scale");
    if (!type->create) throw SceneError(cl.at("type"), "component type '" + typeName + "' cannot be created");
    size_t target = o.components.size();
    for (size_t j = 0; j < inherited; ++j)
      if (!matched[j] && o.components[j].type == type) {
        matched[j] = true;
        target = j;
        break;
      }
    if (target == o.components.size()) o.components.push_back(StagedComponent{type, cl, {}});
    StagedComponent& sc = o.components[target];
    for (auto& [k, v] : c.items()) {
      if (k == "type") continue;
      SourceLoc fl = cl.at(k);
      const FieldInfo* f = type->findField(k);
      if (!f) throw SceneError(fl, "unknown field '" + k + "' of " + typeName);
      if (f->readOnly || !f->set) throw SceneError(fl, "field '" + k + "' of " + typeName + " is read-only");
      auto same = std::find_if(sc.fields.begin(), sc.fields.end(), [f](const StagedField& s) { return s.field == f; });
      // The location is replaced along with the value, so that a later refusal points at the
      // overriding entry rather than the template.
      if (same != sc.fields.end()) {
        same->value = v;
        same->loc = fl;
        continue;
      }
      // Fields are set in the order the type registers them, whatever order the file uses.
      size_t order = fieldOrder(*type, f);
      // Appends unless the last field ranks higher; then the first higher-ranked field is searched
      // for. With orders 0 and 2 present, order 1 goes in before 2.
      auto pos = sc.fields.end();
      if (!sc.fields.empty() && fieldOrder(*type, sc.fields.back().field) > order)
        pos = std::find_if(sc.fields.begin(), sc.fields.end(),
                           [&](const StagedField& s) { return fieldOrder(*type, s.field) > order; });
      sc.fields.insert(pos, StagedField{f, v, fl});
    }
  }
}

void SceneStager::applyChildren(StagedObject& o, const Json& list, const SourceLoc& loc, Pending& p) {
  if (!list.is_array()) throw SceneError(loc, "expected an array of objects");
  const size_t inherited = o.children.size();
  std::vector<bool> matched(inherited, false);
  // Finds the first inherited child of that name not yet taken and marks it as taken, so two
  // entries named Wheel override two inherited Wheels in turn. Children added by this list lie
  // beyond inherited and are never matched.
  auto inheritedNamed = [&](const std::string& name) -> size_t {
    for (size_t j = 0; j < inherited; ++j)
      if (!matched[j] && o.children[j].name == name) {
        matched[j] = true;
        return j;
      }
    return SIZE_MAX;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    SourceLoc cl = loc.at(i);
    if (!c.is_object()) throw SceneError(cl, "expected an object");
    if (c.contains("template")) {
      // A child built from its own template replaces an inherited child of its name.
      StagedObject child = stageObject(c, cl, p);
      // The child has to be staged first, since its name may come from its template. A replaced
      // child disappears whole, with nothing merged, but stays in the object count.
      size_t j = inheritedNamed(child.name);
      if (j == SIZE_MAX)
        o.children.push_back(std::move(child));
      else
        o.children[j] = std::move(child);
      continue;
    }
    auto nj = c.find("name");
    if (nj == c.end()) throw SceneError(cl, "an object needs a \"name\"");
    size_t j = inheritedNamed(readString(*nj, cl.at("name")));
    if (j != SIZE_MAX) {
      // Merges into the existing child, which has been counted already and keeps its earlier
      // location.
      applyDefinition(o.children[j], c, cl, p);
    } else {
      countObjects(1, cl, p);
      StagedObject child;
      applyDefinition(child, c, cl, p);
      child.loc = cl;
      o.children.push_back(std::move(child));
    }
  }
}

}  // namespace outpost
