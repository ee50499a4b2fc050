#include "engine/present/AnimationSystem.h"

#include "engine/present/Animation.h"
#include "engine/present/Animator.h"

namespace outpost {

void AnimationSystem::frame(FramePhase phase, float dt) {
  if (phase != FramePhase::Animation) return;
  // advance() calls no game code, so the lists cannot change under the loops.
  for (Animation* a : animations_) a->advance(dt);
  for (Animator* a : animators_) a->advance(dt);
}

}  // namespace outpost
