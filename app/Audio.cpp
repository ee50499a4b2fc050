#include "app/Audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/World.h"
#include "engine/present/AudioSystem.h"
#include "engine/present/Camera.h"

namespace outpost::app {
std::shared_ptr<const Pcm> loadWav(const std::string& file, std::string& error) {
  SDL_AudioSpec spec;
  uint8_t* buf = nullptr;
  uint32_t len = 0;
  if (!SDL_LoadWAV(file.c_str(), &spec, &buf, &len)) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, kMixRate) < 0) {
    error = SDL_GetError();
    SDL_FreeWAV(buf);
    return nullptr;
  }
  std::vector<uint8_t> work(size_t(len) * size_t(std::max(1, cvt.len_mult)));
  std::copy(buf, buf + len, work.begin());
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = int(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  const int bytes = cvt.needed ? cvt.len_cvt : int(len);
  auto pcm = std::make_shared<Pcm>();
  pcm->samples.resize(size_t(bytes) / sizeof(float));
  std::memcpy(pcm->samples.data(), work.data(), pcm->samples.size() * sizeof(float));
  return pcm;
}

StereoGain spatialGain(Vec3 source, Vec3 listener, Vec3 right, float volume) {
  Vec3 d = source - listener;
  float dist = d.magnitude();
  // Gentle roll-off past 2 m: half loudness at 22 m.
  float att = 1.0f / (1.0f + 0.05f * std::max(0.0f, dist - 2.0f));
  float pan = dist > 1e-3f ? std::clamp(Vec3::dot(d / dist, right.normalized()), -1.0f, 1.0f) * 0.8f : 0.0f;
  // Equal power.
  float angle = (pan + 1.0f) * kPi / 4.0f;
  float g = std::clamp(volume, 0.0f, 1.0f) * att * std::sqrt(2.0f);
  return {std::cos(angle) * g, std::sin(angle) * g};
}

namespace {

// The sound libraries under SDL write their own complaints to standard error while SDL looks
// for a device (a machine without one gets a dozen lines from ALSA alone). The client reports
// the outcome itself, in one line, so their output is dropped while the device is opened.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

AudioOut::AudioOut() = default;

AudioOut::~AudioOut() {
  if (device_) SDL_CloseAudioDevice(device_);
}

bool AudioOut::open(std::string& error) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioOut::callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

std::shared_ptr<const Pcm> AudioOut::pcmFor(const std::string& name, const std::string& file) {
  const std::string key = file.empty() ? "synth:" + name : file;
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  std::shared_ptr<const Pcm> pcm;
  if (!file.empty()) {
    std::string error;
    pcm = loadWav(file, error);
    if (!pcm) SDL_Log("outpost: cannot read sound %s (%s); it stays silent", file.c_str(), error.c_str());
  }
  // A clip without a readable file is silent, as the resource store promised the scene.
  if (!pcm) pcm = std::make_shared<Pcm>();
  cache_[key] = pcm;
  return pcm;
}

void AudioOut::update(World& world) {
  if (!device_) return;
  auto* system = world.system<AudioSystem>();
  if (!system) return;
  Vec3 listener, right = Vec3::right();
  if (Camera* cam = Camera::main(world)) {
    listener = cam->transform().position();
    right = cam->transform().right();
  }
  std::map<Key, Voice> fresh;
  std::map<Key, int> ordinals;
  for (const AudioVoice& v : system->voices()) {
    if (!v.clip) continue;
    Key k{v.source, v.clip.get(), v.oneShot, 0};
    k.ordinal = ordinals[k]++;
    Voice voice;
    voice.pcm = pcmFor(v.clip->name, v.clip->file);
    voice.loop = v.loop;
    voice.clipLength = v.clip->length;
    voice.position = double(v.time) * kMixRate;
    voice.target = spatialGain(v.position, listener, right, v.volume);
    voice.gain = voice.target;
    fresh.emplace(k, std::move(voice));
  }
  SDL_LockAudioDevice(device_);
  for (auto& [k, v] : fresh) {
    auto it = voices_.find(k);
    if (it != voices_.end() && !it->second.orphan) {
      // Keep the mixer's own play position unless it drifted from the game's clock.
      Voice& cur = it->second;
      cur.target = v.target;
      cur.loop = v.loop;
      if (std::fabs(cur.position - v.position) > 0.15 * kMixRate && v.pcm == cur.pcm &&
          double(v.pcm->samples.size()) > v.position)
        cur.position = v.position;
    } else {
      voices_[k] = std::move(v);
    }
  }
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (fresh.count(it->first)) {
      ++it;
      continue;
    }
    // A placeholder's clip has no length for the game, which ends it a frame after it starts:
    // let it play out. A looping or real-length voice that left the list was stopped.
    const bool playOut = !it->second.loop && !it->second.orphan && it->second.clipLength <= 0;
    if (playOut || it->second.orphan) {
      it->second.orphan = true;
      ++it;
    } else {
      it = voices_.erase(it);
    }
  }
  SDL_UnlockAudioDevice(device_);
}

size_t AudioOut::activeVoices() {
  if (!device_) return 0;
  SDL_LockAudioDevice(device_);
  size_t n = voices_.size();
  SDL_UnlockAudioDevice(device_);
  return n;
}

void AudioOut::callback(void* self, uint8_t* stream, int len) {
  static_cast<AudioOut*>(self)->mix(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

void AudioOut::mix(float* out, int frames) {
  std::fill(out, out + size_t(frames) * 2, 0.0f);
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    const auto& s = v.pcm->samples;
    bool done = s.empty();
    for (int i = 0; i < frames && !done; ++i) {
      // Glide towards the new gains over about 10 ms, so moving sources do not click.
      v.gain.left += (v.target.left - v.gain.left) * 0.002f;
      v.gain.right += (v.target.right - v.gain.right) * 0.002f;
      size_t idx = size_t(v.position);
      if (idx >= s.size()) {
        if (v.loop) {
          v.position = std::fmod(v.position, double(s.size()));
          idx = size_t(v.position);
        } else {
          done = true;
          break;
        }
      }
      out[i * 2] += s[idx] * v.gain.left;
      out[i * 2 + 1] += s[idx] * v.gain.right;
      v.position += 1.0;
    }
    if (done && v.orphan) it = voices_.erase(it);
    else ++it;
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace outpost::app
