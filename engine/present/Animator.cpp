/*
 * Keeps the current named state and, given a table, poses the parts it drives. Play records the
 * state, binds one channel per part path when the table has changed, notes where each part stands
 * and writes the first pose; advance then runs the clock and poses again until fade and clip are
 * over. currentParts_ runs parallel to channels_, and both it and current_ point into the table
 * that boundTo_ keeps alive, so these have to change together.
 */
#include "engine/present/Animator.h"

#include <cmath>

#include "engine/present/AnimationSystem.h"
#include "engine/present/Tinted.h"

namespace outpost {

namespace {

Tinted* tintOf(GameObject& o) {
  for (auto& c : o.components())
    if (auto* t = dynamic_cast<Tinted*>(c.get())) return t;
  return nullptr;
}

GameObject* partAt(GameObject& self, const std::string& path) {
  if (path.empty()) return &self;
  Transform* t = self.transform().find(path);
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

void Animator::reflect(TypeBuilder<Animator>& b) {
  b.field("speed", &Animator::speed)
      .field("states", &Animator::states)
      .readOnly("state", &Animator::state)
      .op("Play", [](Animator& a, std::string s) { a.Play(s); });
}

// The rest pose is what the parts show before the table first poses them; a table replaced
// later (the console may set one) keeps the rest of the parts both tables drive.
void Animator::bindChannels() {
  std::vector<Channel> old = std::move(channels_);
  channels_.clear();
  boundTo_ = states;
  if (!states) return;
  std::map<std::string, size_t> at;
  for (const auto& [name, st] : *states)
    for (const auto& [path, clip] : st.parts) {
      auto [it, added] = at.emplace(path, channels_.size());
      if (added) {
        Channel c;
        c.path = path;
        // The old channel's part and rest pose are kept, as the part may now stand in an animated
        // pose that must not be taken for its rest. What the table drives of it is gathered anew.
        for (const Channel& o : old)
          if (o.path == path) c = o, c.position = c.rotation = c.scale = c.color = false;
        channels_.push_back(std::move(c));
      }
      Channel& c = channels_[it->second];
      // The flags add up over all states: if one state keys an arm's rotation and another its
      // position, the channel has both, and each state returns to rest what it does not key.
      for (const auto& k : clip.keys) {
        c.position |= k.position.has_value();
        c.rotation |= k.rotation.has_value();
        c.scale |= k.scale.has_value();
        c.color |= k.color.has_value();
      }
    }
  for (Channel& c : channels_) {
    if (c.part) continue;
    GameObject* p = partAt(gameObject(), c.path);
    if (!p) continue;
    c.part = Ref<GameObject>(p);
    const Transform& t = p->transform();
    c.restPosition = t.localPosition();
    c.restRotation = t.localRotation();
    c.restScale = t.localScale();
    if (Tinted* tint = tintOf(*p)) c.restColor = tint->tint();
  }
}

void Animator::Play(const std::string& state) {
  state_ = state;
  stateTime_ = 0;
  history_.record(state);
  // Comes before the lookup, because the state and clip pointers taken below must belong to the
  // table the channels were made for.
  if (states != boundTo_) bindChannels();
  current_ = nullptr;
  posing_ = false;
  if (!states) return;
  auto it = states->find(state);
  if (it == states->end()) return;  // a state without a look: the pose holds
  current_ = &it->second;
  currentParts_.assign(channels_.size(), nullptr);
  for (size_t i = 0; i < channels_.size(); ++i) {
    Channel& c = channels_[i];
    auto p = current_->parts.find(c.path);
    if (p != current_->parts.end()) currentParts_[i] = &p->second;
    if (!c.part) continue;
    const Transform& t = c.part->transform();
    // The part's present pose, even halfway through an earlier fade, is where the new fade starts.
    c.fromPosition = t.localPosition();
    c.fromRotation = t.localRotation();
    c.fromScale = t.localScale();
    if (Tinted* tint = tintOf(*c.part)) c.fromColor = tint->tint();
  }
  posing_ = true;
  pose();  // without a fade the first key shows at once
}

void Animator::advance(float dt) {
  stateTime_ += dt * speed;
  if (posing_) {
    if (states != boundTo_) {  // the table was replaced while a state showed
      posing_ = false;
      return;
    }
    pose();
  }
}

void Animator::pose() {
  const AnimatorState& st = *current_;
  const float t = stateTime_;
  const float w = st.fade > 0 ? std::clamp(t / st.fade, 0.0f, 1.0f) : 1.0f;
  // At t = 2.25 a looping clip of length 1 is sampled at 0.25, and one of length 0.9 that does not
  // loop at 0.9. A looping length of 0 takes the second branch, since fmod by 0 gives NaN.
  const float clipT = st.loop && st.length > 0 ? std::fmod(t, st.length) : std::min(t, st.length);
  for (size_t i = 0; i < channels_.size(); ++i) {
    Channel& c = channels_[i];
    GameObject* part = c.part.get();
    if (!part) continue;
    const AnimationClip* clip = currentParts_[i];
    Transform& tr = part->transform();
    // Past the fade the clip's values are written as they are, not blended.
    const bool faded = w >= 1;
    if (c.position) {
      // There is no value for a part this state leaves out or a track its clip lacks; both head
      // for the rest pose.
      auto v = clip ? clip->positionAt(clipT) : std::nullopt;
      const Vec3 to = v.value_or(c.restPosition);
      tr.setLocalPosition(faded ? to : Vec3::lerp(c.fromPosition, to, w));
    }
    if (c.rotation) {
      auto v = clip ? clip->rotationAt(clipT) : std::nullopt;
      const Quat to = v.value_or(c.restRotation);
      tr.setLocalRotation(faded ? to : Quat::slerp(c.fromRotation, to, w));
    }
    if (c.scale) {
      auto v = clip ? clip->scaleAt(clipT) : std::nullopt;
      const Vec3 to = v.value_or(c.restScale);
      tr.setLocalScale(faded ? to : Vec3::lerp(c.fromScale, to, w));
    }
    if (c.color)
      if (Tinted* tint = tintOf(*part)) {
        auto v = clip ? clip->colorAt(clipT) : std::nullopt;
        const Color to = v.value_or(c.restColor);
        tint->setTint(faded ? to : Color::lerp(c.fromColor, to, w));
      }
  }
  // Both must be over: with a length of 0.05 and a fade of 0.1, posing goes on to 0.1. The final
  // pose has been written above by then.
  if (w >= 1 && !st.loop && t >= st.length) posing_ = false;
}

void Animator::OnEnable() {
  if (auto* s = world().system<AnimationSystem>()) s->add(this);
}
// Off the system's list the state's clock stands still, and it goes on from there when enabled
// again.
void Animator::OnDisable() {
  if (auto* s = world().system<AnimationSystem>()) s->remove(this);
}
void Animator::OnDestroy() { OnDisable(); }

}  // namespace outpost
