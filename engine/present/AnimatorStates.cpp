/*
 * Reads and writes the state table of an Animator. A string is swapped for the JSON of the file it
 * names, and from there on both forms pass the same checks; null, or a file that is not there,
 * gives no table. The table is built aside and handed over as a shared pointer at the end, so
 * holders of the previous one keep it intact. Writing puts the whole table inline, also when it
 * came from a file.
 */
#include "engine/present/AnimatorStates.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/World.h"

namespace outpost {

namespace {

Json readTableFile(const std::string& name, const LoadContext& ctx);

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

namespace {
// A table kept in a file of its own below the content root, so that several objects (and
// scenes) share one and a scene file stays short.
Json readTableFile(const std::string& name, const LoadContext& ctx) {
  const std::filesystem::path rel = name;
  // An absolute path would replace the root when joined to it below.
  bool outside = name.empty() || rel.is_absolute();
  // Any ".." component is refused, so "a/../b.json" is too, though it would end up below the root.
  for (const auto& part : rel) outside = outside || part == "..";
  if (outside) throw FieldError("states file '" + name + "': not a path below the content root");
  const std::filesystem::path file = ctx.world().resources().root() / rel;
  // With ec a failing lookup does not throw but counts as not found, and so does a directory.
  std::error_code ec;
  // Like a sound or sprite the content root lacks: the machine plays its states unseen, so
  // a scene that borrows our templates from another content root still loads.
  if (!std::filesystem::is_regular_file(file, ec)) {
    ctx.world().log().warning("states file '" + name + "' not found below " + ctx.world().resources().root().string() +
                              "; its states show nothing");
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FieldError("states file '" + name + "' cannot be read");
  std::ostringstream text;
  // An empty file leaves the text empty, which parse refuses like any malformed text.
  text << in.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const Json::parse_error& e) {
    throw FieldError("states file '" + name + "': " + e.what());
  }
}
}  // namespace

void FieldTraits<AnimatorStates>::fromJson(AnimatorStates& states, const Json& given, const LoadContext& ctx) {
  if (given.is_null()) {
    states = nullptr;
    return;
  }
  // This is a single step: a file that holds just a string is not followed further but fails the
  // object check below.
  const Json j = given.is_string() ? readTableFile(given.get<std::string>(), ctx) : given;
  if (j.is_null()) {  // a states file the content root lacks
    states = nullptr;
    return;
  }
  if (!j.is_object()) throw FieldError("expected an object of states by name, or the name of a file holding one");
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
          // Both spellings of the object itself share the empty key, the one partAt looks for; if
          // both are given, the one visited later wins.
          st.parts[path == "." ? "" : path] = std::move(clip);
        }
      } else {
        throw FieldError(at + ": unknown key \"" + key + "\"");
      }
    }
    // The latest key over all parts: with one part keyed up to 0.9 and another up to 0.5, the
    // default length is 0.9, and the second holds its last key for the remaining 0.4 s.
    float lastKey = 0;
    for (const auto& [path, clip] : st.parts)
      if (!clip.keys.empty()) lastKey = std::max(lastKey, clip.keys.back().t);
    if (!hasLength)
      st.length = lastKey;
    else if (lastKey > st.length)
      throw FieldError(at + ": a key at " + std::to_string(lastKey) + " s lies beyond the length " +
                       std::to_string(st.length) + " s");
    // Sampling clamps the time to the clip's own length, which is still 0 here; without this each
    // part would stay at its pose for time 0.
    for (auto& [path, clip] : st.parts) clip.length = st.length;
    (*table)[name] = std::move(st);
  }
  states = std::move(table);
}

}  // namespace outpost
