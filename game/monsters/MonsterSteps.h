#pragma once
// The steps the single-player and the networked monster brains share.
#include "engine/core/Core.h"

namespace outpost {

class AudioSource;
class NavMeshAgent;

namespace monster_steps {

// Counts toward the next groan; when the interval has passed, one of the first six clips
// plays once and the next interval is drawn from 15 to 59 s.
void groan(World& w, float& timer, float& interval, List<AudioClipRef>& sounds, AudioSource& source);
// Counts a running stun; it ends 4 s after the first head shot, at walking speed 1.
void stunClock(float dt, bool& shot, float& shotTime, bool& animWalk, NavMeshAgent& agent);

constexpr float kStrikeRange = 5;
constexpr float kStunTime = 4;

}  // namespace monster_steps
}  // namespace outpost
