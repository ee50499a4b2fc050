/*
 * Keeps the clocks and play records of a scene's sounds; nothing here touches sample data. A
 * source joins the AudioSystem's list when enabled and leaves it when disabled. In the Input phase
 * the system calls advance on each listed source, which moves its clip and one-shots forward and
 * drops the finished ones. voices() reads those clocks, together with the volumes and positions,
 * to describe what sounds at that moment.
 */
#include "engine/present/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/present/AudioSystem.h"

namespace outpost {

void AudioSource::reflect(TypeBuilder<AudioSource>& b) {
  b.field("clip", &AudioSource::clip)
      .property("volume", &AudioSource::volume, &AudioSource::setVolume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .readOnly("isPlaying", &AudioSource::isPlaying)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop)
      .op("PlayOneShot", [](AudioSource& s, std::string name, float scale) { s.PlayOneShot(name, scale); });
}

// NaN is caught first because std::clamp would hand it back: its comparisons with both limits are
// false.
void AudioSource::setVolume(float v) { volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void AudioSource::Play() {
  if (!clip || !isActiveAndEnabled()) return;
  playing_ = true;
  time_ = 0;
  played_.record(clip->name);
}

void AudioSource::Stop() { stopAll(); }

void AudioSource::stopAll() {
  playing_ = false;
  time_ = 0;
  oneShotVoices_.clear();
}

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
  if (!c || !isActiveAndEnabled()) return;
  oneShotVoices_.push_back({c, volumeScale, 0});
  oneShots_.record({c->name, volumeScale, world().frameCount()});
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  // Checked before the lookup, so an ignored call does not ask the resource store for the clip.
  if (!isActiveAndEnabled()) return;
  PlayOneShot(world().resources().clip(clipName), volumeScale);
}

void AudioSource::advance(float dt) {
  if (playing_) {
    const float length = clip ? clip->length : 0.0f;
    time_ += dt;
    if (time_ >= length) {
      // A loop keeps its overshoot: at length 2, a time_ of 2.1 goes on from 0.1. A looping clip
      // of length 0 takes neither branch and stays playing, since fmod by 0 would give NaN.
      if (loop && length > 0)
        time_ = std::fmod(time_, length);
      else if (!loop) {
        playing_ = false;
        time_ = 0;
      }
    }
  }
  for (auto& v : oneShotVoices_) v.time += dt;
  // v.clip needs no null check because PlayOneShot, which fills this list, turns null clips away.
  std::erase_if(oneShotVoices_, [](const OneShotVoice& v) { return v.time >= v.clip->length; });
}

void AudioSource::OnEnable() {
  if (auto* s = world().system<AudioSystem>()) s->add(this);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  stopAll();
  if (auto* s = world().system<AudioSystem>()) s->remove(this);
}

// May follow an OnDisable: stopping again and erasing an absent pointer change nothing.
void AudioSource::OnDestroy() { OnDisable(); }

// ---------------------------------------------------------------- AudioSystem

void AudioSystem::add(AudioSource* s) {
  // A source listed twice would be advanced twice a frame and sound as two voices.
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::remove(AudioSource* s) { std::erase(sources_, s); }

void AudioSystem::frame(FramePhase phase, float dt) {
  if (phase != FramePhase::Input) return;
  for (AudioSource* s : sources_) s->advance(dt);
}

std::vector<AudioVoice> AudioSystem::voices() const {
  std::vector<AudioVoice> out;
  // Applied after the one-shot's scale is multiplied in: volume 0.5 with scale 3 gives 1.5,
  // limited to 1.
  auto gain = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  for (const AudioSource* s : sources_) {
    const Vec3 at = s->transform().position();
    if (s->isPlaying()) out.push_back({s->clip, gain(s->volume()), at, s->loop, s->time(), false, s});
    for (const auto& v : s->oneShotsSounding())
      out.push_back({v.clip, gain(s->volume() * v.volumeScale), at, false, v.time, true, s});
  }
  return out;
}

}  // namespace outpost
