#pragma once
// HeathController: a monster's health, on its root object. The first damage that takes the
// health to zero or below handles the death once: the kill is counted, the body falls and
// plays its death, an ammunition box drops and the monster goes away 15 s later. Later
// damage only lowers the health further.
#include "engine/core/Core.h"

namespace outpost {

class HeathController : public Behaviour {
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
  // The networked handlers come with the networked session.
  void ApplyDamageOnline(float damage);
  void Die_now();
  void update_UI();

  void Update() override;

  // Seconds between the death and the removal of the body.
  static constexpr float kRemoveAfter = 15;
};

}  // namespace outpost
