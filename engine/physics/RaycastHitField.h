#pragma once
// A ray-cast result kept in a behaviour's field (the last sight-ray hit of a brain): the console
// prints it; a scene file never sets it.
#include "engine/core/FieldTraits.h"
#include "engine/physics/Physics.h"

namespace outpost {

template <>
struct FieldTraits<RaycastHit> : PlainCopy<RaycastHit> {
  static const char* typeName() { return "RaycastHit"; }
  static Json toJson(const RaycastHit& h);
  static void fromJson(RaycastHit&, const Json&, const LoadContext&) {
    throw FieldError("a ray-cast result is read-only");
  }
};

}  // namespace outpost
