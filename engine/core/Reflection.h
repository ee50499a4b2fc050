#pragma once
// Reflection: each component type registers, in one static `reflect` next to its class, its
// fields and operations. One registry serves the scene loader (set fields by name), cloning
// (copy fields, remap references), UI bindings and the console (call operations by name).
//
// Values cross the registry as JSON. A field's C++ type picks its FieldTraits, which say how
// the value reads from a scene file, prints for the console and copies on clone.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/Math.h"

namespace outpost {

using Json = nlohmann::json;
class World;
class GameObject;
class Component;
class Transform;

// A value that does not fit the field (wrong JSON type, unknown reference, ...).
class FieldError : public std::runtime_error {
 public:
  explicit FieldError(const std::string& what) : std::runtime_error(what) {}
};

// A template's relative reference that climbs above the template's root ("../Bar"): it names
// something only where the template is placed, so the kept prototype leaves the field unset.
class ReferenceBeyondTemplate : public FieldError {
 public:
  using FieldError::FieldError;
};

// Resolves references and assets while fields are set from JSON. The default resolves
// against the World's live scene; the scene loader resolves against the scene it stages.
class LoadContext {
 public:
  LoadContext(World& w, GameObject* owner) : world_(w), owner_(owner) {}
  virtual ~LoadContext() = default;
  World& world() const { return world_; }
  GameObject* owner() const { return owner_; }
  void setOwner(GameObject* o) { owner_ = o; }
  // "/A/B" absolute from the scene root (inactive included), "." "./A" "../X" relative to the
  // owner ("../X" of a top-level object names the top-level X), "$Name" a template. Throws
  // FieldError when nothing answers to it, ReferenceBeyondTemplate for a prototype's "..".
  virtual GameObject* resolveObject(const std::string& ref) const;

 protected:
  virtual GameObject* resolveAbsolute(const std::string& path) const;
  virtual GameObject* resolveTemplate(const std::string& name) const;

 private:
  World& world_;
  GameObject* owner_;
};

// Maps the objects of a cloned hierarchy to their copies.
class CloneContext {
 public:
  std::map<const GameObject*, GameObject*> objects;
  GameObject* mapObject(GameObject* src) const {
    auto it = objects.find(src);
    return it == objects.end() ? src : it->second;
  }
  Component* mapComponent(Component* src) const;
};

template <class V, class Enable = void>
struct FieldTraits;  // specialised per value type: typeName, toJson, fromJson, copy

struct FieldInfo {
  std::string name;
  std::string typeName;
  bool readOnly = false;
  std::function<Json(const Component&)> get;
  std::function<void(Component&, const Json&, const LoadContext&)> set;
  std::function<void(Component&, const Component&, const CloneContext&)> copy;
};

// Who may send an operation as a remote call. Local: it is no remote call at all (the room
// service and every receiver refuse it); the others name the one sender they accept.
enum class NetPolicy : uint8_t { Local = 0, Owner, Master, AnyMember };

struct OpInfo {
  std::string name;
  size_t arity = 0;
  NetPolicy network = NetPolicy::Local;
  std::function<Json(Component&, const std::vector<Json>&)> call;
};

class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  bool hasStart = false, hasUpdate = false, hasLateUpdate = false;

  const FieldInfo* findField(const std::string& n) const;
  // The operation with that name taking `arity` arguments (overloads differ by arity).
  const OpInfo* findOp(const std::string& n, size_t arity) const;
  bool hasOp(const std::string& n) const;
  bool isA(const TypeInfo& other) const;
  // Every field of the type and its bases, base fields first.
  std::vector<const FieldInfo*> allFields() const;

  template <class T>
  static TypeInfo make(const char* name);
};

// A JSON number as a float. One beyond a float's range (1e39) is refused rather than stored as
// infinity, which would spread through every transform and body it reaches.
float jsonFloat(const Json& j);

// Converts operation arguments and results: int, float, bool, string, Vec3.
template <class A>
struct ArgTraits;
template <> struct ArgTraits<int> {
  // Only values an int holds: a wider one is refused, never wrapped (casting an out-of-range
  // double is undefined behaviour besides).
  static int from(const Json& j) {
    if (j.is_number_unsigned()) {
      if (j.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)) return static_cast<int>(j.get<uint64_t>());
    } else if (j.is_number_integer()) {
      int64_t v = j.get<int64_t>();
      if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
    } else if (j.is_number_float()) {
      double d = j.get<double>();
      if (d >= INT32_MIN && d <= INT32_MAX && d == static_cast<double>(static_cast<int>(d))) return static_cast<int>(d);
    }
    throw FieldError(j.is_number() ? "expected an int (a whole number from -2147483648 to 2147483647)"
                                   : "expected an int");
  }
};
template <> struct ArgTraits<float> {
  static float from(const Json& j) {
    if (!j.is_number()) throw FieldError("expected a number");
    return jsonFloat(j);
  }
};
template <> struct ArgTraits<bool> {
  static bool from(const Json& j) {
    if (!j.is_boolean()) throw FieldError("expected a bool");
    return j.get<bool>();
  }
};
template <> struct ArgTraits<std::string> {
  static std::string from(const Json& j) {
    if (!j.is_string()) throw FieldError("expected a string");
    return j.get<std::string>();
  }
};
template <> struct ArgTraits<Vec3> {
  static Vec3 from(const Json& j) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
      throw FieldError("expected [x, y, z]");
    return {jsonFloat(j[0]), jsonFloat(j[1]), jsonFloat(j[2])};
  }
};
template <class A>
struct ArgTraits<const A&> : ArgTraits<A> {};

Json vecToJson(Vec3 v);
Json vecToJson(Vec2 v);

template <class R>
Json resultToJson(const R& r) {
  if constexpr (std::is_same_v<R, Vec3>) return vecToJson(r);
  else return Json(r);
}

namespace detail {
template <class F>
struct Callable : Callable<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct Callable<R (C::*)(A...) const> { using Ret = R; using Args = std::tuple<A...>; };
template <class C, class R, class... A>
struct Callable<R (C::*)(A...)> { using Ret = R; using Args = std::tuple<A...>; };
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A plain data member.
  template <class V>
  TypeBuilder& field(const char* name, V T::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldTraits<V>::typeName();
    f.get = [member](const Component& c) { return FieldTraits<V>::toJson(static_cast<const T&>(c).*member); };
    f.set = [member](Component& c, const Json& j, const LoadContext& ctx) {
      FieldTraits<V>::fromJson(static_cast<T&>(c).*member, j, ctx);
    };
    f.copy = [member](Component& dst, const Component& src, const CloneContext& ctx) {
      FieldTraits<V>::copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A value read and written through functions (set runs the setter's side effects).
  template <class V>
  TypeBuilder& property(const char* name, V (T::*getter)() const, void (T::*setter)(V)) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldTraits<std::decay_t<V>>::typeName();
    f.get = [getter](const Component& c) { return FieldTraits<std::decay_t<V>>::toJson((static_cast<const T&>(c).*getter)()); };
    f.set = [setter](Component& c, const Json& j, const LoadContext& ctx) {
      std::decay_t<V> v{};
      FieldTraits<std::decay_t<V>>::fromJson(v, j, ctx);
      (static_cast<T&>(c).*setter)(v);
    };
    f.copy = [getter, setter](Component& dst, const Component& src, const CloneContext&) {
      (static_cast<T&>(dst).*setter)((static_cast<const T&>(src).*getter)());
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A value the console and bindings may read but never write.
  template <class G>
  TypeBuilder& readOnly(const char* name, G getter) {
    using V = std::decay_t<decltype(std::invoke(getter, std::declval<const T&>()))>;
    FieldInfo f;
    f.name = name;
    f.typeName = FieldTraits<V>::typeName();
    f.readOnly = true;
    f.get = [getter](const Component& c) { return FieldTraits<V>::toJson(std::invoke(getter, static_cast<const T&>(c))); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // An operation: a member function (of T or a base) or a lambda taking (T&, args...).
  template <class B, class R, class... A>
  TypeBuilder& op(const char* name, R (B::*fn)(A...)) {
    static_assert(std::is_base_of_v<B, T>);
    return addOp<R, std::decay_t<A>...>(name, [fn](T& t, std::decay_t<A>... a) -> R { return (t.*fn)(a...); });
  }
  template <class F>
  TypeBuilder& op(const char* name, F fn) {
    return opFromLambda(name, fn, std::type_identity<typename detail::Callable<F>::Args>{});
  }
  // Makes the operation registered last a remote call with that sender policy.
  TypeBuilder& networked(NetPolicy policy) {
    if (info_.ops.empty()) throw std::logic_error("networked() before any op()");
    info_.ops.back().network = policy;
    return *this;
  }

 private:
  template <class F, class Self, class... A>
  TypeBuilder& opFromLambda(const char* name, F fn, std::type_identity<std::tuple<Self, A...>>) {
    using R = typename detail::Callable<F>::Ret;
    return addOp<R, std::decay_t<A>...>(name, fn);
  }

  template <class R, class... A, class F>
  TypeBuilder& addOp(const char* name, F fn) {
    OpInfo o;
    o.name = name;
    o.arity = sizeof...(A);
    o.call = [fn](Component& c, const std::vector<Json>& args) -> Json {
      if (args.size() != sizeof...(A)) throw FieldError("expected " + std::to_string(sizeof...(A)) + " arguments");
      return callWith<R, A...>(fn, static_cast<T&>(c), args, std::index_sequence_for<A...>{});
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

  template <class R, class... A, class F, size_t... I>
  static Json callWith(const F& fn, T& t, const std::vector<Json>& args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      fn(t, ArgTraits<std::decay_t<A>>::from(args[I])...);
      return Json();
    } else {
      return resultToJson(fn(t, ArgTraits<std::decay_t<A>>::from(args[I])...));
    }
  }

  TypeInfo& info_;
};

}  // namespace outpost
