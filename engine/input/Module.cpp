#include "engine/Engine.h"

namespace outpost {

void installInput(World&) {}

}  // namespace outpost
