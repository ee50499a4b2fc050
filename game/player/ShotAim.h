#pragma once
// ShotAim: the hit zone on each hittable bone of a monster. It passes head-shot stuns to the
// monster brain and damage to the monster's health, both found on `Monster`. In a networked
// monster each zone is a networked object of its own: a hit (decided on the shooter's device
// alone, see Weapon) goes to every device as one remote call.
#include "engine/core/Core.h"
#include "net/NetworkView.h"

namespace outpost {

class ShotAim : public Behaviour, public net::StreamObserver {
  OUTPOST_COMPONENT(ShotAim, Behaviour)
 public:
  Ref<GameObject> Monster;  // the monster's root object
  bool online = false;

  void ShotHead();
  void Shot(float damage);
  // Remote calls, run on every device's copy of this zone.
  void ShotHeadOnline();
  void DamageOnline(float damage);

  void OnSerializeNetworkView(net::NetStream& stream) override;
};

}  // namespace outpost
