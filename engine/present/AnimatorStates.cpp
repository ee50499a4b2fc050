#include "engine/present/AnimatorStates.h"

#include <cmath>

namespace outpost {

namespace {

float seconds(const Json& v, const std::string& what) {
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
    throw FieldError(what + ": expected a number of seconds, 0 or more");
  return static_cast<float>(v.get<double>());
}

}  // namespace

Json FieldTraits<AnimatorStates>::toJson(const AnimatorStates& states) {
  if (!states) return nullptr;
  Json out = Json::object();
  for (const auto& [name, st] : *states) {
    Json parts = Json::object();
    for (const auto& [path, clip] : st.parts) parts[path] = animationKeysToJson(clip.keys);
    out[name] = {{"length", st.length}, {"loop", st.loop}, {"fade", st.fade}, {"parts", std::move(parts)}};
  }
  return out;
}

void FieldTraits<AnimatorStates>::fromJson(AnimatorStates& states, const Json& j, const LoadContext&) {
  if (j.is_null()) {
    states = nullptr;
    return;
  }
  if (!j.is_object()) throw FieldError("expected an object of states by name");
  auto table = std::make_shared<AnimatorStateTable>();
  for (const auto& [name, js] : j.items()) {
    const std::string at = "\"" + name + "\"";
    if (!js.is_object()) throw FieldError(at + ": expected {length, loop, fade, parts}");
    AnimatorState st;
    bool hasLength = false;
    for (const auto& [key, v] : js.items()) {
      if (key == "length") {
        st.length = seconds(v, at + ".length");
        hasLength = true;
      } else if (key == "fade") {
        st.fade = seconds(v, at + ".fade");
      } else if (key == "loop") {
        if (!v.is_boolean()) throw FieldError(at + ".loop: expected a bool");
        st.loop = v.get<bool>();
      } else if (key == "parts") {
        if (!v.is_object()) throw FieldError(at + ".parts: expected an object of key lists by part path");
        for (const auto& [path, keys] : v.items()) {
          AnimationClip clip;
          clip.keys = parseAnimationKeys(keys, at + ".parts[\"" + path + "\"]", true);
          st.parts[path == "." ? "" : path] = std::move(clip);
        }
      } else {
        throw FieldError(at + ": unknown key \"" + key + "\"");
      }
    }
    float lastKey = 0;
    for (const auto& [path, clip] : st.parts)
      if (!clip.keys.empty()) lastKey = std::max(lastKey, clip.keys.back().t);
    if (!hasLength)
      st.length = lastKey;
    else if (lastKey > st.length)
      throw FieldError(at + ": a key at " + std::to_string(lastKey) + " s lies beyond the length " +
                       std::to_string(st.length) + " s");
    for (auto& [path, clip] : st.parts) clip.length = st.length;
    (*table)[name] = std::move(st);
  }
  states = std::move(table);
}

}  // namespace outpost
