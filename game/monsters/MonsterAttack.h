#pragma once
// MonsterAttack: turns the player's presence within strike range into blows. The brain
// raises `now_attack` every frame while it strikes the player; while it is up, a blow lands
// every 0.7 s. The gathered time is kept when the flag drops, so time from one approach
// counts toward the first blow of the next.
#include "engine/core/Core.h"

namespace outpost {

class UIControl;

class MonsterAttack : public Behaviour {
  OUTPOST_COMPONENT(MonsterAttack, Behaviour)
 public:
  bool now_attack = false;
  float time_attack = 0;
  Ref<GameObject> UIControl;  // the hub's object, "UI"
  Ref<GameObject> Pain;       // "UI/Pain"
  Ref<GameObject> Player;

  // One blow: push-back, weapon lowered, pain, damage, the pulse, and death below zero.
  void Attack_now();

  void Start() override;
  void Update() override;

  static constexpr float kBlowInterval = 0.7f;
  // The heartbeat indicator after a blow left the player `health`.
  static void showPulse(outpost::UIControl& hub, float health);

 private:
  outpost::UIControl& hub() const;
};

}  // namespace outpost
