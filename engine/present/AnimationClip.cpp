/*
 * Samples the tracks of a key-frame clip at a given time, and reads and writes keys and clip
 * tables as JSON. A sample clamps the time to the clip, finds the two keys around it that carry
 * the wanted track, and blends them by how far the time lies between them. That search relies on
 * keys sorted by time, which parseAnimationKeys establishes, so code that fills keys by other
 * means has to sort them too. Reading throws FieldError with the path of the offending value.
 */
#include "engine/present/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace outpost {

namespace {

float finiteNumber(const Json& j, const std::string& what) {
  if (!j.is_number()) throw FieldError(what + ": expected a number");
  const double v = j.get<double>();
  if (!std::isfinite(v)) throw FieldError(what + ": expected a finite number");
  return static_cast<float>(v);
}

// Rethrows the conversion's error with the path in front, since ArgTraits is not told which key
// the value belongs to.
Vec3 vec3(const Json& j, const std::string& what) {
  try {
    return ArgTraits<Vec3>::from(j);
  } catch (const FieldError& e) {
    throw FieldError(what + ": " + e.what());
  }
}

// Index of the last key at or before t among the keys that have the track, and the next one.
template <class Has>
std::optional<std::pair<const AnimationKey*, const AnimationKey*>> bracket(const std::vector<AnimationKey>& keys,
                                                                           float t, Has has) {
  const AnimationKey* before = nullptr;
  const AnimationKey* after = nullptr;
  for (const auto& k : keys) {
    // Keys without the track are passed over: with positions at 0 and 1 and only a rotation at
    // 0.5, a position at 0.6 lies between the keys at 0 and 1.
    if (!has(k)) continue;
    // Of several keys at the same time, the last one counts from that time on, while the first is
    // what the track blends towards before it, so the value jumps there.
    if (k.t <= t)
      before = &k;
    else {
      after = &k;
      break;
    }
  }
  if (!before && !after) return std::nullopt;
  // With a key on one side only, both ends become that key; fraction then sees no span and gives
  // 0, so its value holds.
  if (!before) before = after;
  if (!after) after = before;
  return std::make_pair(before, after);
}

float fraction(const AnimationKey& a, const AnimationKey& b, float t) {
  const float span = b.t - a.t;
  // Keys at 0.2 and 0.6 give 0.25 at time 0.3. A span of nearly zero takes a's value instead of
  // dividing by it.
  return span > kEpsilon ? std::clamp((t - a.t) / span, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

std::optional<Vec3> AnimationClip::positionAt(float t) const {
  // std::clamp needs a length that is not negative, which both table readers ensure. The pointers
  // in b lead into keys and are used only within this call.
  t = std::clamp(t, 0.0f, length);
  auto b = bracket(keys, t, [](const AnimationKey& k) { return k.position.has_value(); });
  if (!b) return std::nullopt;
  return Vec3::lerp(*b->first->position, *b->second->position, fraction(*b->first, *b->second, t));
}

std::optional<Quat> AnimationClip::rotationAt(float t) const {
  t = std::clamp(t, 0.0f, length);
  auto b = bracket(keys, t, [](const AnimationKey& k) { return k.rotation.has_value(); });
  if (!b) return std::nullopt;
  return Quat::slerp(*b->first->rotation, *b->second->rotation, fraction(*b->first, *b->second, t));
}

std::optional<Vec3> AnimationClip::scaleAt(float t) const {
  t = std::clamp(t, 0.0f, length);
  auto b = bracket(keys, t, [](const AnimationKey& k) { return k.scale.has_value(); });
  if (!b) return std::nullopt;
  return Vec3::lerp(*b->first->scale, *b->second->scale, fraction(*b->first, *b->second, t));
}

std::optional<Color> AnimationClip::colorAt(float t) const {
  t = std::clamp(t, 0.0f, length);
  auto b = bracket(keys, t, [](const AnimationKey& k) { return k.color.has_value(); });
  if (!b) return std::nullopt;
  return Color::lerp(*b->first->color, *b->second->color, fraction(*b->first, *b->second, t));
}

std::vector<AnimationKey> parseAnimationKeys(const Json& v, const std::string& at, bool withColor) {
  if (!v.is_array()) throw FieldError(at + ": expected an array");
  std::vector<AnimationKey> keys;
  const char* expected = withColor ? ": expected {t, position, rotation, scale, color}" : ": expected {t, position, rotation, scale}";
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string kat = at + "[" + std::to_string(i) + "]";
    const Json& jk = v[i];
    if (!jk.is_object()) throw FieldError(kat + expected);
    // Required, because a key's time defaults to 0 and an omitted one would land unnoticed at the
    // start.
    if (!jk.contains("t")) throw FieldError(kat + ": missing \"t\"");
    AnimationKey k;
    for (const auto& [kk, kv] : jk.items()) {
      if (kk == "t")
        k.t = finiteNumber(kv, kat + ".t");
      else if (kk == "position")
        k.position = vec3(kv, kat + ".position");
      else if (kk == "rotation")
        k.rotation = Quat::euler(vec3(kv, kat + ".rotation"));
      else if (kk == "scale")
        k.scale = vec3(kv, kat + ".scale");
      else if (kk == "color" && withColor) {
        // The size is settled before the elements are indexed; three numbers mean an alpha of 1.
        if (!kv.is_array() || (kv.size() != 3 && kv.size() != 4))
          throw FieldError(kat + ".color: expected [r, g, b] or [r, g, b, a]");
        const std::string cat = kat + ".color";
        k.color = Color{finiteNumber(kv[0], cat), finiteNumber(kv[1], cat), finiteNumber(kv[2], cat),
                        kv.size() == 4 ? finiteNumber(kv[3], cat) : 1.0f};
      } else
        throw FieldError(kat + ": unknown key \"" + kk + "\"");
    }
    if (k.t < 0) throw FieldError(kat + ".t: must not be negative");
    keys.push_back(k);
  }
  // Stable, so keys at equal times keep their order in the array, which decides which one bracket
  // picks.
  std::stable_sort(keys.begin(), keys.end(), [](const AnimationKey& a, const AnimationKey& b) { return a.t < b.t; });
  return keys;
}

Json animationKeysToJson(const std::vector<AnimationKey>& keys) {
  Json out = Json::array();
  for (const auto& k : keys) {
    Json jk = {{"t", k.t}};
    if (k.position) jk["position"] = vecToJson(*k.position);
    if (k.rotation) jk["rotation"] = vecToJson(k.rotation->eulerAngles());
    if (k.scale) jk["scale"] = vecToJson(*k.scale);
    if (k.color) jk["color"] = FieldTraits<Color>::toJson(*k.color);
    out.push_back(std::move(jk));
  }
  return out;
}

Json FieldTraits<AnimationClipTable>::toJson(const AnimationClipTable& clips) {
  Json out = Json::object();
  for (const auto& [name, clip] : clips) {
    Json keys = animationKeysToJson(clip.keys);
    out[name] = {{"length", clip.length}, {"loop", clip.loop}, {"keys", std::move(keys)}};
  }
  return out;
}

void FieldTraits<AnimationClipTable>::fromJson(AnimationClipTable& clips, const Json& j, const LoadContext&) {
  if (!j.is_object()) throw FieldError("expected an object of clips by name");
  AnimationClipTable out;
  for (const auto& [name, jc] : j.items()) {
    const std::string at = "\"" + name + "\"";
    if (!jc.is_object()) throw FieldError(at + ": expected {length, keys}");
    AnimationClip clip;
    // Tells a missing length from a given 0: with a key at 1, the first becomes 1 and the second
    // is refused.
    bool hasLength = false;
    for (const auto& [key, v] : jc.items()) {
      if (key == "length") {
        clip.length = finiteNumber(v, at + ".length");
        if (clip.length < 0) throw FieldError(at + ".length: must not be negative");
        hasLength = true;
      } else if (key == "loop") {
        if (!v.is_boolean()) throw FieldError(at + ".loop: expected a bool");
        clip.loop = v.get<bool>();
      } else if (key == "keys") {
        clip.keys = parseAnimationKeys(v, at + ".keys", false);
      } else {
        throw FieldError(at + ": unknown key \"" + key + "\"");
      }
    }
    // Sorted, so the back key is the latest. Keys up to 1.5 give a length of 1.5 by default; a
    // given 2 holds the last pose for 0.5 s, a given 1 throws.
    const float lastKey = clip.keys.empty() ? 0.0f : clip.keys.back().t;
    if (!hasLength)
      clip.length = lastKey;
    else if (lastKey > clip.length)
      throw FieldError(at + ": a key at " + std::to_string(lastKey) + " s lies beyond the length " +
                       std::to_string(clip.length) + " s");
    out[name] = std::move(clip);
  }
  clips = std::move(out);
}

}  // namespace outpost
