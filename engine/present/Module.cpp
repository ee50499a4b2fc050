#include "engine/Engine.h"

namespace outpost {

void registerPresentTypes(TypeRegistry&) {}
void installPresent(World&) {}

}  // namespace outpost
