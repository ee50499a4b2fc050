#pragma once
// Animation: the clip player. It plays one named clip at a time on its object's local
// transform; time is frame time, advanced in the Animation phase (after Update, before
// LateUpdate), so a time scale of 0 holds the pose. Disabling the component holds the clip
// where it is; enabling resumes it. A clip that is not looping ends at its length, on its
// last pose. With playAutomatically the default clip starts when the object first wakes.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/present/AnimationClip.h"
#include "engine/present/PlayHistory.h"

namespace outpost {

class Animation : public Component {
  OUTPOST_COMPONENT(Animation, Component)
 public:
  AnimationClipTable clips;
  std::string clip;  // the default clip
  bool playAutomatically = false;

  // Starts the default clip / the named clip from its beginning. On an inactive object it
  // does nothing and returns false. An unknown clip name is recorded as asked for, logged as
  // a warning, leaves whatever plays running, and returns false.
  bool Play();
  bool Play(const std::string& name);
  void Stop() { playing_ = false; }

  bool isPlaying() const { return playing_; }
  bool isPlaying(const std::string& name) const { return playing_ && current_ == name; }
  // The clip last started (it may have ended), or empty.
  const std::string& currentClip() const { return current_; }
  float time() const { return time_; }
  std::vector<std::string> played() const { return history_.all(); }
  PlayHistory<std::string>& history() { return history_; }

  void advance(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void apply(const AnimationClip& c, float t);

  std::string current_;
  float time_ = 0;
  bool playing_ = false;
  bool autoPlayed_ = false;
  uint64_t startedFrame_ = 0;
  PlayHistory<std::string> history_;
};

}  // namespace outpost
