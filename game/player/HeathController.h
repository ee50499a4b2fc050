#pragma once
// HeathController: a monster's health, on its root object. The first damage that takes the
// health to zero or below handles the death once: the kill is counted, the body falls and
// plays its death, an ammunition box drops and the monster goes away 15 s later. Later
// damage only lowers the health further.
//
// In a networked session every device holds a copy of every monster: each hit lowers every
// copy's health once, the owner's copy declares the death to all (MonsterOnline), and every
// device then counts the kill for its own player.
#include "engine/core/Core.h"
#include "net/NetworkView.h"

namespace outpost {

class UIControl;

class HeathController : public Behaviour, public net::StreamObserver {
  OUTPOST_COMPONENT(HeathController, Behaviour)
 public:
  float health = 100;
  Ref<GameObject> MonsterModel;
  Ref<GameObject> AmmoBox;  // template
  Ref<GameObject> Heliecopter;
  Ref<GameObject> UIControl;  // networked: the local player's hub object
  bool boss = false;
  bool firts = false;
  bool online = false;
  bool DIE = false;
  float update_f = 3;

  void ApplyDamage(float damage);
  // Remote call: one hit's damage on this device's copy.
  void ApplyDamageOnline(float damage);
  // The declared death on this device (MonsterOnline's DIE_OK_Online).
  void Die_now();
  void update_UI();

  void Update() override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

  // Seconds between the death and the removal of the body.
  static constexpr float kRemoveAfter = 15;

 private:
  void countKill(outpost::UIControl& hub);
  void dropAmmoBox();
  // The networked death, once on this device: later calls only finish what it left undone.
  void handleDeath();
};

}  // namespace outpost
