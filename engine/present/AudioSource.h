#pragma once
// AudioSource: plays its clip (one voice, restarted by every Play) and any number of
// one-shots over it. Headless nothing is heard: the AudioSystem keeps each voice's time by
// frame time and lists what is sounding for the window's mixer, and the source records what
// it was asked to play for tests and the console.
//
// A source that is disabled or on an inactive object plays nothing (Play and PlayOneShot are
// ignored and not recorded); disabling it stops it. With playOnAwake it starts its clip each
// time it becomes enabled and active, the way a hum comes back when its machine is switched
// on again.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/present/PlayHistory.h"

namespace outpost {

struct OneShotRecord {
  std::string clip;
  float volumeScale = 1;
  uint64_t frame = 0;
};

class AudioSource : public Component {
  OUTPOST_COMPONENT(AudioSource, Component)
 public:
  AudioClipRef clip;
  bool loop = false;
  bool playOnAwake = false;

  float volume() const { return volume_; }
  // Clamped to [0, 1].
  void setVolume(float v);

  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  // A null clip plays nothing. volumeScale multiplies the source's volume for this sound.
  void PlayOneShot(const AudioClipRef& c, float volumeScale = 1);
  // The clip of that name from the resource store (a silent one when the store lacks it).
  void PlayOneShot(const std::string& clipName, float volumeScale = 1);

  bool isPlaying() const { return playing_; }
  // Seconds of frame time into the clip (wrapped for a loop).
  float time() const { return time_; }

  struct OneShotVoice {
    AudioClipRef clip;
    float volumeScale = 1;
    float time = 0;
  };
  const std::vector<OneShotVoice>& oneShotsSounding() const { return oneShotVoices_; }

  // Names of the clips started by Play, and the one-shots, oldest first.
  std::vector<std::string> played() const { return played_.all(); }
  std::vector<OneShotRecord> oneShots() const { return oneShots_.all(); }
  PlayHistory<std::string>& playHistory() { return played_; }
  PlayHistory<OneShotRecord>& oneShotHistory() { return oneShots_; }

  // Moves every voice on by dt; ends those past their clip's length.
  void advance(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void stopAll();

  float volume_ = 1;
  bool playing_ = false;
  float time_ = 0;
  std::vector<OneShotVoice> oneShotVoices_;
  PlayHistory<std::string> played_;
  PlayHistory<OneShotRecord> oneShots_;
};

}  // namespace outpost
