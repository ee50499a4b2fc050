#pragma once
// Advances the clip players and state machines that are active and enabled, by frame time,
// in the Animation phase: after Update and coroutines, so poses reflect this frame's Play
// calls, and before LateUpdate, so cameras that follow an animated object see its new pose.
#include <algorithm>
#include <vector>

#include "engine/core/VectorSet.h"
#include "engine/core/World.h"

namespace outpost {

class Animation;
class Animator;

class AnimationSystem : public WorldSystem {
 public:
  void add(Animation* a) { addUnique(animations_, a); }
  void add(Animator* a) { addUnique(animators_, a); }
  void remove(Animation* a) { eraseValue(animations_, a); }
  void remove(Animator* a) { eraseValue(animators_, a); }
  const std::vector<Animation*>& animations() const { return animations_; }
  const std::vector<Animator*>& animators() const { return animators_; }

  void frame(FramePhase phase, float dt) override;

 private:
  std::vector<Animation*> animations_;
  std::vector<Animator*> animators_;
};

}  // namespace outpost
