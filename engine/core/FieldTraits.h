/*
 * Gives each field type the same static operations (a type name, toJson, fromJson and copy),
 * picked at compile time by specialisation. Lists apply the traits of their element type to each
 * entry, so nested types need no code of their own. References lean on the context passed in:
 * LoadContext turns a path string into an object, CloneContext turns a source object into the one
 * the copy should point to. JSON of the wrong kind is reported by throwing FieldError, and list
 * readers add the index on the way out.
 */
#pragma once
// How each field type reads from a scene file, prints for the console and copies on clone.
// Add a specialisation next to a new value type (see engine/present for clip tables).
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"

namespace outpost {

// Plain values: copied as they are on clone.
template <class V>
struct PlainCopy {
  static void copy(V& dst, const V& src, const CloneContext&) { dst = src; }
};

template <> struct FieldTraits<bool> : PlainCopy<bool> {
  static const char* typeName() { return "bool"; }
  static Json toJson(bool v) { return v; }
  static void fromJson(bool& v, const Json& j, const LoadContext&) {
    // No conversion takes place: 0, 1 and "true" are all refused.
    if (!j.is_boolean()) throw FieldError("expected a bool");
    v = j.get<bool>();
  }
};
template <> struct FieldTraits<int> : PlainCopy<int> {
  static const char* typeName() { return "int"; }
  static Json toJson(int v) { return v; }
  static void fromJson(int& v, const Json& j, const LoadContext&) { v = ArgTraits<int>::from(j); }
};
template <> struct FieldTraits<float> : PlainCopy<float> {
  static const char* typeName() { return "float"; }
  // The float widens to a double here, so 0.1f is held as 0.10000000149011612 until formatAnswer
  // shortens it.
  static Json toJson(float v) { return v; }
  static void fromJson(float& v, const Json& j, const LoadContext&) { v = ArgTraits<float>::from(j); }
};
template <> struct FieldTraits<std::string> : PlainCopy<std::string> {
  static const char* typeName() { return "string"; }
  static Json toJson(const std::string& v) { return v; }
  static void fromJson(std::string& v, const Json& j, const LoadContext&) { v = ArgTraits<std::string>::from(j); }
};
template <> struct FieldTraits<Vec2> : PlainCopy<Vec2> {
  static const char* typeName() { return "Vec2"; }
  static Json toJson(Vec2 v) { return vecToJson(v); }
  static void fromJson(Vec2& v, const Json& j, const LoadContext&);
};
template <> struct FieldTraits<Vec3> : PlainCopy<Vec3> {
  static const char* typeName() { return "Vec3"; }
  static Json toJson(Vec3 v) { return vecToJson(v); }
  static void fromJson(Vec3& v, const Json& j, const LoadContext&) { v = ArgTraits<Vec3>::from(j); }
};
// A rotation reads and prints as Euler degrees.
template <> struct FieldTraits<Quat> : PlainCopy<Quat> {
  static const char* typeName() { return "Quat"; }
  // Several Euler triples can describe one rotation, so the angles printed need not be the ones
  // that were read.
  static Json toJson(Quat q) { return vecToJson(q.eulerAngles()); }
  static void fromJson(Quat& q, const Json& j, const LoadContext&) { q = Quat::euler(ArgTraits<Vec3>::from(j)); }
};
// [r, g, b] or [r, g, b, a], components 0..1.
template <> struct FieldTraits<Color> : PlainCopy<Color> {
  static const char* typeName() { return "Color"; }
  // Alpha is printed even when the colour was read from three components.
  static Json toJson(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
  static void fromJson(Color& c, const Json& j, const LoadContext&);
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static std::string typeNameStr() { return std::string("List<") + FieldTraits<E>::typeName() + ">"; }
  static const char* typeName() {
    // The static string owns the characters, so the returned pointer stays valid; there is one per
    // element type, for example List<int>.
    static const std::string n = typeNameStr();
    return n.c_str();
  }
  static Json toJson(const std::vector<E>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldTraits<E>::toJson(e));
    return a;
  }
  static void fromJson(std::vector<E>& v, const Json& j, const LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected an array");
    // Entries are read into a separate vector, so a throw halfway through leaves the field with
    // its old contents.
    std::vector<E> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldTraits<E>::fromJson(out[i], j[i], ctx);
      } catch (const ReferenceBeyondTemplate& e) {
        // Rethrown as its own type so that handlers further up can still tell it from other field
        // errors. Prefixes stack in nested lists: a bad entry 2 inside entry 0 gives a text
        // starting with "[0]: [2]: ".
        throw ReferenceBeyondTemplate("[" + std::to_string(i) + "]: " + e.what());
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    v = std::move(out);
  }
  static void copy(std::vector<E>& dst, const std::vector<E>& src, const CloneContext& ctx) {
    dst.resize(src.size());
    // Copied entry by entry because references must be mapped through the context; assigning the
    // whole vector would keep them pointing at the source's objects.
    for (size_t i = 0; i < src.size(); ++i) FieldTraits<E>::copy(dst[i], src[i], ctx);
  }
};
template <class E>
struct FieldTraits<List<E>> {
  static const char* typeName() { return FieldTraits<std::vector<E>>::typeName(); }
  static Json toJson(const List<E>& v) { return FieldTraits<std::vector<E>>::toJson(v); }
  // Passing v on works only while List<E> binds to a std::vector<E>&.
  static void fromJson(List<E>& v, const Json& j, const LoadContext& ctx) { FieldTraits<std::vector<E>>::fromJson(v, j, ctx); }
  static void copy(List<E>& dst, const List<E>& src, const CloneContext& ctx) { FieldTraits<std::vector<E>>::copy(dst, src, ctx); }
};

// Reference printing: an object's absolute path, "$Name" for a template, null for none.
Json referenceToJson(const GameObject* o);
// Component of `type` on the object the reference names; FieldError when it has none.
Component* requireComponent(GameObject* o, const TypeInfo& type, const std::string& ref);

template <> struct FieldTraits<Ref<GameObject>> {
  static const char* typeName() { return "GameObject"; }
  static Json toJson(const Ref<GameObject>& r) { return referenceToJson(r.get()); }
  static void fromJson(Ref<GameObject>& r, const Json& j, const LoadContext& ctx) {
    if (j.is_null()) { r = nullptr; return; }
    if (!j.is_string()) throw FieldError("expected a reference (a path string or null)");
    r = ctx.resolveObject(j.get<std::string>());
  }
  static void copy(Ref<GameObject>& dst, const Ref<GameObject>& src, const CloneContext& ctx) {
    // A source that reads as null stays null, and mapObject is asked only about an existing
    // object.
    dst = src.get() ? ctx.mapObject(src.get()) : nullptr;
  }
};

// A reference to a component (or the Transform) of the object the path names.
template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static const char* typeName() { return demangledName(typeid(C).name()); }
  // Only the owning object is printed, so references to two components of one object look the
  // same.
  static Json toJson(const Ref<C>& r) { return referenceToJson(r.get() ? &r.get()->gameObject() : nullptr); }
  static void fromJson(Ref<C>& r, const Json& j, const LoadContext& ctx) {
    if (j.is_null()) { r = nullptr; return; }
    if (!j.is_string()) throw FieldError("expected a reference (a path string or null)");
    const std::string ref = j.get<std::string>();
    GameObject* o = ctx.resolveObject(ref);
    if constexpr (std::is_same_v<C, Transform>) {
      // The transform has its own accessor on the object, so no look-up by type is needed.
      r = &o->transform();
    } else {
      // The cast relies on requireComponent having matched C's type; it throws when there is no
      // such component, which leaves r unchanged.
      r = static_cast<C*>(requireComponent(o, C::staticType(), ref));
    }
  }
  static void copy(Ref<C>& dst, const Ref<C>& src, const CloneContext& ctx) {
    // mapComponent returns the general component type, so the cast relies on the counterpart being
    // of the same class as the source.
    dst = src.get() ? static_cast<C*>(ctx.mapComponent(src.get())) : nullptr;
  }
};

// Cloning copies the shared pointer, so both fields then share one immutable clip.
template <> struct FieldTraits<AudioClipRef> : PlainCopy<AudioClipRef> {
  static const char* typeName() { return "AudioClip"; }
  static Json toJson(const AudioClipRef& c) { return c ? Json(c->name) : Json(); }
  static void fromJson(AudioClipRef& c, const Json& j, const LoadContext& ctx);
};
template <> struct FieldTraits<SpriteRef> : PlainCopy<SpriteRef> {
  static const char* typeName() { return "Sprite"; }
  static Json toJson(const SpriteRef& s) { return s ? Json(s->name) : Json(); }
  static void fromJson(SpriteRef& s, const Json& j, const LoadContext& ctx);
};

}  // namespace outpost
