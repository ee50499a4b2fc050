#pragma once
// MonsterAttackOnline: the blows of a networked monster. Every device's copy runs: while the
// brain (MonsterOnline) holds `now_attack` up, each 0.7 s that copy draws one blow and sends
// it to every device, and every device applies that same blow to the hub its own copy of the
// monster targets. Below zero health the player goes down (the hub's DeadPause) instead of
// dying: the downed-player countdown takes over.
#include "engine/core/Core.h"
#include "net/NetworkView.h"

namespace outpost {

class UIControl;

class MonsterAttackOnline : public Behaviour, public net::StreamObserver {
  OUTPOST_COMPONENT(MonsterAttackOnline, Behaviour)
 public:
  bool now_attack = false;
  float time_attack = 0;
  Ref<GameObject> UIControl;  // set by the brain each frame: the targeted hub
  Ref<GameObject> Pain;       // "UI/Pain" below the targeted player
  Ref<GameObject> Player;     // the targeted player
  bool attack = false;        // carried by the stream only

  // Draws one blow (5 to 15) and sends it to every device.
  void Attack_now();
  // Remote call: one blow of `Demage` on the targeted hub.
  void Attack_now_Online(float Demage);

  void Update() override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

  static constexpr float kBlowInterval = 0.7f;
  static constexpr float kMinBlow = 5, kMaxBlow = 15;

 private:
  void putDown(outpost::UIControl& hub);
};

}  // namespace outpost
