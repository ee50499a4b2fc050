#include "engine/present/Animator.h"

#include "engine/present/AnimationSystem.h"

namespace outpost {

void Animator::reflect(TypeBuilder<Animator>& b) {
  b.field("speed", &Animator::speed).readOnly("state", &Animator::state).op("Play", [](Animator& a, std::string s) {
    a.Play(s);
  });
}

void Animator::Play(const std::string& state) {
  state_ = state;
  stateTime_ = 0;
  history_.record(state);
}

void Animator::OnEnable() {
  if (auto* s = world().system<AnimationSystem>()) s->add(this);
}
void Animator::OnDisable() {
  if (auto* s = world().system<AnimationSystem>()) s->remove(this);
}
void Animator::OnDestroy() { OnDisable(); }

}  // namespace outpost
