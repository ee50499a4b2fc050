/*
 * Adds an InputSystem to a world, run in the Input phase.
 */
#include "engine/Engine.h"
#include "engine/input/Input.h"

namespace outpost {

void installInput(World& w) { w.addSystem(std::make_unique<InputSystem>(w), {FramePhase::Input}); }

}  // namespace outpost
