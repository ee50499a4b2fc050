#include "game/GameTypes.h"

#include "engine/Engine.h"

namespace outpost {

void registerGameTypes(TypeRegistry& r) { (void)r; }

const TypeRegistry& productTypes() {
  // Built once, then only read: type metadata is not per-device state.
  static const TypeRegistry types = [] {
    TypeRegistry r;
    registerEngineTypes(r);
    registerGameTypes(r);
    return r;
  }();
  return types;
}

}  // namespace outpost
