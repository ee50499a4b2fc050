#pragma once
// Clips of the clip player: local-transform key frames over a length in seconds. Position and
// rotation are separate tracks (a key may carry either or both), each linear between its
// keys and held at its first and last key. In a scene file a clip table reads
//   {"open": {"length": 1, "loop": false, "keys": [{"t": 0, "position": [0, 0, 0]},
//                                                   {"t": 1, "rotation": [0, 90, 0]}]}}
// with rotations as Euler degrees; "loop" is optional (default false), "length" defaults to
// the last key's time.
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
};

struct AnimationClip {
  float length = 0;
  bool loop = false;
  std::vector<AnimationKey> keys;  // sorted by t

  // The tracks' values at time t (clamped to [0, length]); empty for a track with no keys.
  std::optional<Vec3> positionAt(float t) const;
  std::optional<Quat> rotationAt(float t) const;
};

using AnimationClipTable = std::map<std::string, AnimationClip>;

template <>
struct FieldTraits<AnimationClipTable> : PlainCopy<AnimationClipTable> {
  static const char* typeName() { return "AnimationClips"; }
  static Json toJson(const AnimationClipTable& clips);
  // Every clip is checked before any is kept: a bad one leaves the field as it was.
  static void fromJson(AnimationClipTable& clips, const Json& j, const LoadContext&);
};

}  // namespace outpost
