/*
 * Registers the NavMeshAgent type and adds a NavSystem, run in the Navigation phase.
 */
#include "engine/Engine.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"

namespace outpost {

void registerNavTypes(TypeRegistry& r) { r.add<NavMeshAgent>(); }

void installNav(World& w) { w.addSystem(std::make_unique<NavSystem>(w), {FramePhase::Navigation}); }

}  // namespace outpost
