#pragma once
// Sound out: an SDL audio device mixing the AudioSystem's voices, with volume, distance
// attenuation and pan from the main camera. Clips come from their WAV files (real recordings
// or the placeholders the build generates, tools/soundgen); a clip without one is silent.
// With no audio device the game goes on silently.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace outpost {
class World;
}

namespace outpost::app {

constexpr int kMixRate = 44100;

// Mono float samples at kMixRate.
struct Pcm {
  std::vector<float> samples;
};

// Mono samples at kMixRate, or nullptr when the file cannot be read as WAV.
std::shared_ptr<const Pcm> loadWav(const std::string& file, std::string& error);

// Gains for a sound at `source` heard from a listener at `listener` facing along `forward`
// with `right` to its right.
struct StereoGain {
  float left = 1, right = 1;
};
StereoGain spatialGain(Vec3 source, Vec3 listener, Vec3 right, float volume);

class AudioOut {
 public:
  AudioOut();
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  // False (with the reason) when no device opens; update() is then a no-op.
  bool open(std::string& error);
  bool isOpen() const { return device_ != 0; }
  // Takes the voices sounding in the World now (call once a frame, after the step).
  void update(World& world);
  // Mixes `frames` stereo frames into `out` (interleaved); the device callback calls it
  // with the device locked, which is what update() takes too.
  void mix(float* out, int frames);
  size_t activeVoices();

 private:
  struct Key {
    const void* source;
    const void* clip;
    bool oneShot;
    int ordinal;
    auto operator<=>(const Key&) const = default;
  };
  struct Voice {
    std::shared_ptr<const Pcm> pcm;
    double position = 0;  // samples
    bool loop = false;
    float clipLength = 0;  // seconds, as the game knows it; 0 for a clip without a file
    StereoGain gain, target;
    bool orphan = false;  // left the World's list: plays out to its end, unless looping
  };
  std::shared_ptr<const Pcm> pcmFor(const std::string& name, const std::string& file);
  static void callback(void* self, uint8_t* stream, int len);

  uint32_t device_ = 0;
  std::map<Key, Voice> voices_;
  std::map<std::string, std::shared_ptr<const Pcm>> cache_;
};

}  // namespace outpost::app
