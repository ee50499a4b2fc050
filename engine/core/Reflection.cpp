/*
 * Finds registered fields and operations by name, and turns JSON into typed values and reference
 * text into objects. Name searches start at the type itself and climb its bases, so a derived
 * field hides a base field of the same name. Reference text is sorted by its first characters into
 * template, absolute or relative; the first two go through virtual methods that a subclass may
 * replace. A reference that names nothing is reported by throwing FieldError, not by returning
 * null.
 */
#include "engine/core/Reflection.h"

#include <cmath>
#include <limits>

#include "engine/core/FieldTraits.h"
#include "engine/core/World.h"

namespace outpost {

const FieldInfo* TypeInfo::findField(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

// Arity is part of the match: a one-argument operation in a derived type does not hide a
// two-argument one of the same name in a base.
const OpInfo* TypeInfo::findOp(const std::string& n, size_t arity) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& o : t->ops)
      if (o.name == n && o.arity == arity) return &o;
  return nullptr;
}

bool TypeInfo::hasOp(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& o : t->ops)
      if (o.name == n) return true;
  return false;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  // Inserting at the front reverses the walk: for C derived from B derived from A the chain
  // becomes A, B, C.
  for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
  std::vector<const FieldInfo*> out;
  for (const TypeInfo* t : chain)
    for (const auto& f : t->fields) out.push_back(&f);
  return out;
}

Json vecToJson(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
Json vecToJson(Vec2 v) { return Json::array({v.x, v.y}); }

Component* CloneContext::mapComponent(Component* src) const {
  GameObject* srcObj = &src->gameObject();
  auto it = objects.find(srcObj);
  // A component outside the cloned hierarchy maps to itself, so the copy keeps pointing at the
  // same outside object as its source.
  if (it == objects.end()) return src;
  if (dynamic_cast<Transform*>(src)) return &it->second->transform();
  const auto& sc = srcObj->components();
  const auto& dc = it->second->components();
  // Matching is by position, so the copy must hold its components in the source's order; a source
  // at index 2 gives null if the copy has only two.
  for (size_t i = 0; i < sc.size() && i < dc.size(); ++i)
    if (sc[i].get() == src) return dc[i].get();
  return nullptr;
}

// ---- reference resolution

GameObject* LoadContext::resolveObject(const std::string& ref) const {
  if (ref.empty()) throw FieldError("empty reference");
  if (ref[0] == '$') return resolveTemplate(ref.substr(1));
  if (ref[0] == '/') return resolveAbsolute(ref);
  if (ref == "." || ref.rfind("./", 0) == 0 || ref == ".." || ref.rfind("../", 0) == 0) {
    GameObject* cur = owner_;
    if (!cur) throw FieldError("relative reference '" + ref + "' without an owner");
    bool atSceneRoot = false;  // above the top-level objects, as absolute paths start
    for (const std::string& part : splitPath(ref)) {
      if (part == ".") continue;
      if (part == "..") {
        if (atSceneRoot) throw FieldError("reference '" + ref + "' leaves the scene root");
        if (cur->parent()) {
          cur = cur->parent();
        } else if (cur->isPrototype()) {
          throw ReferenceBeyondTemplate("reference '" + ref + "' leaves the template");
        } else {
          // For a top-level /A, "../B" sets the flag at ".." and then looks up "/B". A second ".."
          // is refused, and so is a reference that ends here.
          atSceneRoot = true;
        }
        continue;
      }
      if (atSceneRoot) {
        cur = world_.findPath("/" + part);
        atSceneRoot = false;
        if (!cur) throw FieldError("reference '" + ref + "' names no object");
        continue;
      }
      Transform* t = cur->transform().find(part);
      if (!t) throw FieldError("reference '" + ref + "' names no object");
      cur = &t->gameObject();
    }
    if (atSceneRoot) throw FieldError("reference '" + ref + "' names the scene root, not an object");
    return cur;
  }
  throw FieldError("reference '" + ref + "' must start with '/', '.', '..' or '$'");
}

GameObject* LoadContext::resolveAbsolute(const std::string& path) const {
  GameObject* o = world_.findPath(path);
  if (!o) throw FieldError("reference '" + path + "' names no object");
  return o;
}

GameObject* LoadContext::resolveTemplate(const std::string& name) const {
  GameObject* o = world_.prototype(name);
  if (!o) throw FieldError("reference '$" + name + "' names no template");
  return o;
}

// ---- field traits

float jsonFloat(const Json& j) {
  double d = j.get<double>();
  // Written as a negated test so that NaN, which fails every such comparison, is refused too.
  if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
    throw FieldError(j.dump() + " is out of range for a float");
  return static_cast<float>(d);
}

void FieldTraits<Vec2>::fromJson(Vec2& v, const Json& j, const LoadContext&) {
  // The shape is checked first so that a mismatch gives a FieldError, not the JSON library's own
  // type error. v changes only once both numbers have converted.
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) throw FieldError("expected [x, y]");
  v = {jsonFloat(j[0]), jsonFloat(j[1])};
}

void FieldTraits<Color>::fromJson(Color& c, const Json& j, const LoadContext&) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw FieldError("expected [r, g, b] or [r, g, b, a]");
  for (const auto& e : j)
    if (!e.is_number()) throw FieldError("expected [r, g, b] or [r, g, b, a]");
  // Three numbers mean opaque: [1, 0.5, 0] gets alpha 1.
  c = {jsonFloat(j[0]), jsonFloat(j[1]), jsonFloat(j[2]), j.size() == 4 ? jsonFloat(j[3]) : 1.0f};
}

void FieldTraits<AudioClipRef>::fromJson(AudioClipRef& c, const Json& j, const LoadContext& ctx) {
  if (j.is_null()) { c = nullptr; return; }
  if (!j.is_string()) throw FieldError("expected a clip name");
  c = ctx.world().resources().clip(j.get<std::string>());
}

void FieldTraits<SpriteRef>::fromJson(SpriteRef& s, const Json& j, const LoadContext& ctx) {
  if (j.is_null()) { s = nullptr; return; }
  if (!j.is_string()) throw FieldError("expected a sprite name");
  s = ctx.world().resources().sprite(j.get<std::string>());
}

Json referenceToJson(const GameObject* o) {
  if (!o) return Json();
  // Only a template's root prints as "$" and its name; an object below it has a parent and prints
  // its path.
  if (o->isPrototype() && !o->parent()) return "$" + o->templateName();
  return o->path();
}

Component* requireComponent(GameObject* o, const TypeInfo& type, const std::string& ref) {
  // The lookup goes by isA, so a component of a derived type satisfies a request for its base. o
  // must not be null; ref serves only the message.
  Component* c = o->getComponent(type);
  if (!c) throw FieldError("object '" + ref + "' has no " + type.name);
  return c;
}

}  // namespace outpost
