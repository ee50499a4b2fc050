/*
 * Connects the presentation components to the engine: registerPresentTypes makes them known to the
 * type registry, and installPresent gives a World the systems they look up when enabled or played.
 */
#include "engine/Engine.h"
#include "engine/present/Animation.h"
#include "engine/present/AnimationSystem.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "engine/present/AudioSystem.h"
#include "engine/present/Camera.h"
#include "engine/present/QualitySettings.h"
#include "engine/present/Environment.h"
#include "engine/present/RenderComponents.h"
#include "engine/present/RenderRegistry.h"

namespace outpost {

void registerPresentTypes(TypeRegistry& r) {
  r.add<Camera>()
      .add<Animator>()
      .add<Animation>()
      .add<AudioSource>()
      .add<ParticleSystem>()
      .add<Light>()
      .add<MeshRenderer>()
      .add<TextMesh>()
      .add<Environment>();
}

void installPresent(World& w) {
  // AudioSystem::frame returns at once in any phase but Input, so under another phase no sound
  // would advance.
  w.addSystem(std::make_unique<AudioSystem>(), {FramePhase::Input});
  w.addSystem(std::make_unique<AnimationSystem>(), {FramePhase::Animation});
  w.addSystem(std::make_unique<RenderRegistry>(), {FramePhase::Animation});
  // Has no phase because it works only when queried.
  w.addSystem(std::make_unique<QualitySettings>(w), {});
}

}  // namespace outpost
