#include "engine/Engine.h"

namespace outpost {

void registerUiTypes(TypeRegistry&) {}
void installUi(World&) {}

}  // namespace outpost
