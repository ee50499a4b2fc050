#pragma once
// The World's audio: the sources that are active and enabled, and what they sound now. It
// runs first in the frame (Input phase), so the frame time it adds is the time that passed
// since the previous frame, when the sounds started then were already playing: a clip of
// length 0 ends on the frame after its Play.
#include <vector>

#include "engine/core/World.h"

namespace outpost {

class AudioSource;

// One sound the mixer should play now.
struct AudioVoice {
  AudioClipRef clip;
  float volume = 1;  // the source's volume × the one-shot's scale, limited to [0, 1]
  Vec3 position;     // world position of the source
  bool loop = false;
  float time = 0;  // seconds into the clip
  bool oneShot = false;
  const AudioSource* source = nullptr;
};

class AudioSystem : public WorldSystem {
 public:
  void add(AudioSource* s);
  void remove(AudioSource* s);
  const std::vector<AudioSource*>& sources() const { return sources_; }
  // Every voice sounding now, source by source in the order they were enabled.
  std::vector<AudioVoice> voices() const;

  void frame(FramePhase phase, float dt) override;

 private:
  std::vector<AudioSource*> sources_;
};

}  // namespace outpost
