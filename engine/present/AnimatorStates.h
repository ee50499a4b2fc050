#pragma once
// What the states of an Animator look like: a table of state name → clip of key frames on
// the object's parts. A part is named by its path below the Animator's object ("." or "" for
// the object itself, "Model/Arm_L" further down, inactive objects included) and has its own
// keys of local position, rotation and scale, and colour for a part that has one (a UI image
// or a mesh). A state's clip runs `length` seconds, once or looping, and is entered with a
// cross-fade of `fade` seconds from whatever pose the parts had. In a scene file:
//   "states": {"Die": {"length": 0.9, "fade": 0.1,
//                      "parts": {"Model": [{"t": 0, "rotation": [0, 0, 0]},
//                                          {"t": 0.9, "rotation": [-86, 0, 0]}]}},
//              "pulse": {"length": 1, "loop": true,
//                        "parts": {".": [{"t": 0, "scale": [1, 1, 1], "color": [0.2, 1, 0.3, 0.8]},
//                                        {"t": 0.15, "scale": [1.15, 1.15, 1]},
//                                        {"t": 1, "scale": [1, 1, 1]}]}}}
// "loop" defaults to false, "fade" to 0.1 s, "length" to the last key of any part. The field
// may instead name a JSON file below the content root that holds such a table
// ("animations/monster.json"), which is how our content keeps its tables.
#include <map>
#include <memory>
#include <string>

#include "engine/core/FieldTraits.h"
#include "engine/present/AnimationClip.h"

namespace outpost {

struct AnimatorState {
  float length = 0;
  bool loop = false;
  float fade = 0.1f;
  std::map<std::string, AnimationClip> parts;  // by path below the Animator's object
};

using AnimatorStateTable = std::map<std::string, AnimatorState>;
// Shared between an object and its clones: a table is never changed in place, only replaced.
using AnimatorStates = std::shared_ptr<const AnimatorStateTable>;

template <>
struct FieldTraits<AnimatorStates> : PlainCopy<AnimatorStates> {
  static const char* typeName() { return "AnimatorStates"; }
  static Json toJson(const AnimatorStates& states);
  // The whole table is checked before it is kept: a bad state leaves the field as it was.
  static void fromJson(AnimatorStates& states, const Json& j, const LoadContext&);
};

}  // namespace outpost
