/*
 * Steers an agent to the player in bursts: each frame beyond the limit renews the destination, and
 * within it the last destination is simply left to run out.
 */
#include "game/squad/AIPos.h"

#include "engine/nav/NavMeshAgent.h"

namespace outpost {

void AIPos::reflect(TypeBuilder<AIPos>& b) {
  b.field("agent", &AIPos::agent).field("player", &AIPos::player).field("active", &AIPos::active);
}

void AIPos::Update() {
  if (!active) {
    agent->speed = 0;
    return;
  }
  if (Vec3::distance(player->transform().position(), transform().position()) > kFollowBeyond) {
    agent->speed = kRunSpeed;
    agent->SetDestination(player->transform().position());
  }
}

}  // namespace outpost
