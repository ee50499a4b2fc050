#pragma once
// The registration table of the game's behaviour types.
#include "engine/core/TypeRegistry.h"

namespace outpost {

void registerGameTypes(TypeRegistry& r);
// The engine's and the game's types together: what a World of the product builds.
const TypeRegistry& productTypes();

}  // namespace outpost
