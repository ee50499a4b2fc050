#include "engine/present/Animation.h"

#include <cmath>

#include "engine/present/AnimationSystem.h"

namespace outpost {

void Animation::reflect(TypeBuilder<Animation>& b) {
  b.field("clips", &Animation::clips)
      .field("clip", &Animation::clip)
      .field("playAutomatically", &Animation::playAutomatically)
      .readOnly("isPlaying", [](const Animation& a) { return a.isPlaying(); })
      .op("Play", [](Animation& a) { return a.Play(); })
      .op("Play", [](Animation& a, std::string name) { return a.Play(name); })
      .op("Stop", [](Animation& a) { a.Stop(); });
}

bool Animation::Play() { return Play(clip); }

bool Animation::Play(const std::string& name) {
  if (!gameObject().activeInHierarchy()) return false;
  history_.record(name);
  auto it = clips.find(name);
  if (it == clips.end()) {
    world().log().warning("Animation on " + gameObject().path() + " has no clip \"" + name + "\"");
    return false;
  }
  current_ = name;
  time_ = 0;
  playing_ = true;
  // The clip's first pose shows at once; its time starts running with the next frame's
  // animation pass when played after this frame's one, or this frame's when played before.
  startedFrame_ = world().frameCount();
  apply(it->second, 0);
  return true;
}

void Animation::advance(float dt) {
  if (!playing_ || startedFrame_ == world().frameCount()) return;
  auto it = clips.find(current_);
  if (it == clips.end()) {  // the table was replaced while it played
    playing_ = false;
    return;
  }
  const AnimationClip& c = it->second;
  time_ += dt;
  if (time_ < c.length) {
    apply(c, time_);
  } else if (c.loop && c.length > 0) {
    time_ = std::fmod(time_, c.length);
    apply(c, time_);
  } else {
    time_ = c.length;
    apply(c, c.length);
    playing_ = false;
  }
}

void Animation::apply(const AnimationClip& c, float t) {
  if (auto p = c.positionAt(t)) transform().setLocalPosition(*p);
  if (auto r = c.rotationAt(t)) transform().setLocalRotation(*r);
  if (auto s = c.scaleAt(t)) transform().setLocalScale(*s);
}

void Animation::OnEnable() {
  if (auto* s = world().system<AnimationSystem>()) s->add(this);
  // At the first enable (when its object wakes), so that a clip of a loaded scene runs from
  // the scene's first frame; later enables resume whatever was playing.
  if (playAutomatically && !autoPlayed_) {
    autoPlayed_ = true;
    Play();
  }
}
void Animation::OnDisable() {
  if (auto* s = world().system<AnimationSystem>()) s->remove(this);
}
void Animation::OnDestroy() { OnDisable(); }

}  // namespace outpost
