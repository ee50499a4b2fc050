#pragma once
// Enumerations of the interaction design in scene files and on the console: a field reads
// either the value's name ("keyCasket") or its number (1) and prints the name. A name or
// number outside the enumeration is refused, so a misspelt scene fails when it is read.
#include <array>
#include <string>

#include "engine/core/FieldTraits.h"

namespace outpost {

// Specialise with `static constexpr const char* type` and `static constexpr std::array names`.
template <class E>
struct EnumNames;

template <class E>
const char* enumName(E e) {
  const auto& names = EnumNames<E>::names;
  const int i = static_cast<int>(e);
  return i >= 0 && i < static_cast<int>(names.size()) ? names[i] : "";
}

// The value of that number; FieldError when the enumeration has none.
template <class E>
E enumFromInt(int i) {
  if (i < 0 || i >= static_cast<int>(EnumNames<E>::names.size()))
    throw FieldError(std::string("no ") + EnumNames<E>::type + " " + std::to_string(i));
  return static_cast<E>(i);
}

template <class E>
struct EnumField : PlainCopy<E> {
  static const char* typeName() { return EnumNames<E>::type; }
  static Json toJson(E e) {
    const char* n = enumName(e);
    return *n ? Json(n) : Json(static_cast<int>(e));
  }
  static void fromJson(E& e, const Json& j, const LoadContext&) {
    if (j.is_string()) {
      const auto& names = EnumNames<E>::names;
      for (size_t i = 0; i < names.size(); ++i)
        if (j.get<std::string>() == names[i]) {
          e = static_cast<E>(i);
          return;
        }
      throw FieldError("no " + std::string(EnumNames<E>::type) + " named '" + j.get<std::string>() + "'");
    }
    e = enumFromInt<E>(ArgTraits<int>::from(j));
  }
};

}  // namespace outpost
