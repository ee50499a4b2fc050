#pragma once
// The console's bridge to the engine areas that own input, UI pointer events, scene loading
// and the presentation histories. Kept apart so that Console.cpp stays reflection-only.
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace outpost::layers {

// Loads a scene (a content-relative or absolute file, or an index). On failure the running
// scene stays and `error` says why.
bool loadScene(World& w, const std::string& target, std::string& scene, std::string& error);
// Finger state for the coming frames; `phase` is Began, Moved, Stationary, Ended or Canceled.
bool touch(World& w, int finger, const std::string& phase, Vec2 position, std::string& error);
bool axis(World& w, const std::string& name, float value, std::string& error);
// press, release or click on a UI element; an empty answer means done, else the refusal.
std::string pointer(World& w, const std::string& action, GameObject& target);

// The names a clip player or state machine was asked to play since the previous call.
std::vector<std::string> takeNewPlayed(Component& animation);
// The clip a clip player is playing (or last played), null for none.
Json currentClip(Component& animation);
// The clips an audio source played as one-shots since the previous call.
std::vector<std::string> takeNewOneShots(Component& source);

}  // namespace outpost::layers
