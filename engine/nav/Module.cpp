#include "engine/Engine.h"

namespace outpost {

void registerNavTypes(TypeRegistry&) {}
void installNav(World&) {}

}  // namespace outpost
