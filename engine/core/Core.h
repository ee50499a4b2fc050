#pragma once
// Everything game code needs of the engine core.
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
