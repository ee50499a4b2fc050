#pragma once
// Animator: the animation state machine. Game code plays named states; the machine keeps its
// current state and the record of every state played. With a state table (`states`, see
// AnimatorStates.h) a state also has a look: the engine's animation step poses the parts the
// state's clip names, cross-fading from the pose they had when the state was entered. Parts
// that some state of the table drives and the current one does not return to their rest pose
// (how they stood before the first state was shown) within the same fade. Only what a table
// keys is ever written (a part keyed only in rotation keeps its position free for others), and
// a clip that has ended (not looping) stops writing, so its last pose holds. A state the table
// lacks, or no table at all, changes nothing on screen.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/present/AnimatorStates.h"
#include "engine/present/PlayHistory.h"

namespace outpost {

class Animator : public Component {
  OUTPOST_COMPONENT(Animator, Component)
 public:
  float speed = 1;
  AnimatorStates states;  // optional: what each state looks like

  // Enters `state` (again, when it is current: a replayed shot restarts its state).
  void Play(const std::string& state);
  const std::string& state() const { return state_; }
  // Seconds of frame time × speed spent in the current state while enabled.
  float stateTime() const { return stateTime_; }
  // Every state played, oldest first (the most recent PlayHistory::kCapacity).
  std::vector<std::string> played() const { return history_.all(); }
  PlayHistory<std::string>& history() { return history_; }
  // The current state's clip is still moving its parts (fading in, running or looping).
  bool isPosing() const { return posing_; }

  void advance(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // One part any state of the table drives, with what of it the table drives.
  struct Channel {
    std::string path;
    Ref<GameObject> part;
    bool position = false, rotation = false, scale = false, color = false;
    Vec3 restPosition, restScale, fromPosition, fromScale;
    Quat restRotation, fromRotation;
    Color restColor, fromColor;
  };
  void bindChannels();
  void pose();

  std::string state_;
  float stateTime_ = 0;
  PlayHistory<std::string> history_;

  AnimatorStates boundTo_;  // the table the channels were made for
  std::vector<Channel> channels_;
  const AnimatorState* current_ = nullptr;  // in boundTo_
  std::vector<const AnimationClip*> currentParts_;  // by channel; null: back to rest
  bool posing_ = false;
};

}  // namespace outpost
