/*
 * Advances the groan and stun timers on values that each brain keeps and passes by reference, so
 * nothing is remembered here between calls.
 */
#include "game/monsters/MonsterSteps.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/present/AudioSource.h"

namespace outpost::monster_steps {

void groan(World& w, float& timer, float& interval, List<AudioClipRef>& sounds, AudioSource& source) {
  timer += w.deltaTime();
  if (timer <= interval) return;
  timer = 0;
  // Both ends can be drawn, so `sounds` needs at least six clips.
  const int index = w.random().range(0, 5);
  source.clip = sounds[index];
  source.PlayOneShot(source.clip);
  interval = static_cast<float>(w.random().range(15, 59));
}

void stunClock(float dt, bool& shot, float& shotTime, bool& animWalk, NavMeshAgent& agent) {
  if (!shot) return;
  shotTime += dt;
  if (shotTime < kStunTime) return;
  shotTime = 0;
  shot = false;
  // Cleared so that pursue plays "walking" again in place of "Shot".
  animWalk = false;
  agent.speed = 1;
}

}  // namespace outpost::monster_steps
