#include "engine/Engine.h"

namespace outpost {

void installScenes(World&) {}

}  // namespace outpost
