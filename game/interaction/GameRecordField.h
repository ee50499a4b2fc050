#pragma once
// Plain records the game keeps in lists (held items, journal entries) as the console sees
// them: read-only values printed as objects, an empty optional as null. A record type opts in
// with `static constexpr const char* kTypeName` and a free `Json recordToJson(const R&)`.
#include <optional>
#include <type_traits>

#include "engine/core/FieldTraits.h"

namespace outpost {

template <class R>
concept GameRecord = requires { R::kTypeName; };

template <GameRecord R>
struct FieldTraits<R> {
  static const char* typeName() { return R::kTypeName; }
  static Json toJson(const R& r) { return recordToJson(r); }
  static void fromJson(R&, const Json&, const LoadContext&) { throw FieldError("made by the game, not set"); }
  static void copy(R& d, const R& s, const CloneContext&) { d = s; }
};

template <GameRecord R>
struct FieldTraits<std::optional<R>> {
  static const char* typeName() { return R::kTypeName; }
  static Json toJson(const std::optional<R>& r) { return r ? recordToJson(*r) : Json(); }
  static void fromJson(std::optional<R>&, const Json&, const LoadContext&) {
    throw FieldError("made by the game, not set");
  }
  static void copy(std::optional<R>& d, const std::optional<R>& s, const CloneContext&) { d = s; }
};

}  // namespace outpost
