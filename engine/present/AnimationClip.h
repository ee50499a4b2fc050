#pragma once
// Clips of the clip player: local-transform key frames over a length in seconds. Position,
// rotation and scale are separate tracks (a key may carry any of them), each linear between
// its keys and held at its first and last key. The state machine's parts (AnimatorStates.h)
// use the same keys and may add a colour track. In a scene file a clip table reads
//   {"open": {"length": 1, "loop": false, "keys": [{"t": 0, "position": [0, 0, 0]},
//                                                   {"t": 1, "rotation": [0, 90, 0]}]}}
// with rotations as Euler degrees and "scale" as [x, y, z]; "loop" is optional (default
// false), "length" defaults to the last key's time.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/FieldTraits.h"

namespace outpost {

struct AnimationKey {
  float t = 0;
  std::optional<Vec3> position;
  std::optional<Quat> rotation;
  std::optional<Vec3> scale;
  std::optional<Color> color;
};

struct AnimationClip {
  float length = 0;
  bool loop = false;
  std::vector<AnimationKey> keys;  // sorted by t

  // The tracks' values at time t (clamped to [0, length]); empty for a track with no keys.
  std::optional<Vec3> positionAt(float t) const;
  std::optional<Quat> rotationAt(float t) const;
  std::optional<Vec3> scaleAt(float t) const;
  std::optional<Color> colorAt(float t) const;
};

// Reads a key array ([{t, position, rotation, scale[, color]}, ...]), sorted by t; errors
// name `at`.
std::vector<AnimationKey> parseAnimationKeys(const Json& j, const std::string& at, bool withColor);
Json animationKeysToJson(const std::vector<AnimationKey>& keys);

using AnimationClipTable = std::map<std::string, AnimationClip>;

template <>
struct FieldTraits<AnimationClipTable> : PlainCopy<AnimationClipTable> {
  static const char* typeName() { return "AnimationClips"; }
  static Json toJson(const AnimationClipTable& clips);
  // Every clip is checked before any is kept: a bad one leaves the field as it was.
  static void fromJson(AnimationClipTable& clips, const Json& j, const LoadContext&);
};

}  // namespace outpost
