#include "game/player/ShotAim.h"

#include "game/monsters/Monster.h"
#include "game/player/HeathController.h"
#include "game/player/Lookup.h"

namespace outpost {

void ShotAim::reflect(TypeBuilder<ShotAim>& b) {
  b.field("Monster", &ShotAim::Monster).field("online", &ShotAim::online);
  b.op("ShotHead", &ShotAim::ShotHead).op("Shot", &ShotAim::Shot);
}

void ShotAim::ShotHead() {
  if (online) return;  // the networked stun goes by remote call, which the session layer brings
  // The death removes the brain while the body lies for its last seconds; a head shot at it
  // then stuns nothing, and its damage (Shot) still lowers the health.
  if (auto* brain = Monster->getComponent<::outpost::Monster>()) brain->ShotHead();
}

void ShotAim::Shot(float damage) {
  if (online) return;  // networked damage goes by remote call (session layer)
  componentOn<HeathController>(Monster, "Monster").ApplyDamage(damage);
}

}  // namespace outpost
