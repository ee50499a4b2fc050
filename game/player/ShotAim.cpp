#include "game/player/ShotAim.h"

#include "game/monsters/Monster.h"
#include "game/monsters/MonsterOnline.h"
#include "game/player/HeathController.h"
#include "game/player/Lookup.h"

namespace outpost {

void ShotAim::reflect(TypeBuilder<ShotAim>& b) {
  b.field("Monster", &ShotAim::Monster).field("online", &ShotAim::online);
  b.op("ShotHead", &ShotAim::ShotHead).op("Shot", &ShotAim::Shot);
  // Sent by the shooter's device, which need not own the monster.
  b.op("ShotHeadOnline", &ShotAim::ShotHeadOnline).networked(NetPolicy::AnyMember);
  b.op("DamageOnline", &ShotAim::DamageOnline).networked(NetPolicy::AnyMember);
}

void ShotAim::ShotHead() {
  if (online) {
    net::rpcOrLocal(gameObject(), "ShotHeadOnline");
    return;
  }
  // The death removes the brain while the body lies for its last seconds; a head shot at it
  // then stuns nothing, and its damage (Shot) still lowers the health.
  if (auto* brain = Monster->getComponent<::outpost::Monster>()) brain->ShotHead();
}

void ShotAim::Shot(float damage) {
  if (online) {
    net::rpcOrLocal(gameObject(), "DamageOnline", {damage});
    return;
  }
  componentOn<HeathController>(Monster, "Monster").ApplyDamage(damage);
}

void ShotAim::ShotHeadOnline() { componentOn<MonsterOnline>(Monster, "Monster").ShotHead(); }

// Each device lowers its own copy's health here, once: passing the hit on again from every
// device would multiply one hit by the room.
void ShotAim::DamageOnline(float damage) {
  if (componentOn<MonsterOnline>(Monster, "Monster").DIE) return;
  componentOn<HeathController>(Monster, "Monster").ApplyDamageOnline(damage);
}

void ShotAim::OnSerializeNetworkView(net::NetStream& stream) { stream.sync(online); }

}  // namespace outpost
