#pragma once
// Animator: the animation state machine. Game code plays named states; headless there is no
// pose to blend, so the machine is its current state and the record of every state played.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/present/PlayHistory.h"

namespace outpost {

class Animator : public Component {
  OUTPOST_COMPONENT(Animator, Component)
 public:
  float speed = 1;

  // Enters `state` (again, when it is current: a replayed shot restarts its state).
  void Play(const std::string& state);
  const std::string& state() const { return state_; }
  // Seconds of frame time × speed spent in the current state while enabled.
  float stateTime() const { return stateTime_; }
  // Every state played, oldest first (the most recent PlayHistory::kCapacity).
  std::vector<std::string> played() const { return history_.all(); }
  PlayHistory<std::string>& history() { return history_; }

  void advance(float dt) { stateTime_ += dt * speed; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string state_;
  float stateTime_ = 0;
  PlayHistory<std::string> history_;
};

}  // namespace outpost
