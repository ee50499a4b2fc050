#include "engine/Engine.h"

namespace outpost {

void registerPhysicsTypes(TypeRegistry&) {}
void installPhysics(World&) {}

}  // namespace outpost
