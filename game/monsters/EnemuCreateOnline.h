#pragma once
// EnemuCreateOnline: a spawner of the networked level. Every member creates two of them when
// the session starts, but only the master client's device runs their timers: at each wave
// decision it has every member create one monster through the remote call CreateMonster, so
// each call brings one monster per member, each owned by the member that made it.
#include "engine/core/Core.h"
#include "net/NetworkView.h"

namespace outpost {

class EnemuCreateOnline : public Behaviour, public net::StreamObserver {
  OUTPOST_COMPONENT(EnemuCreateOnline, Behaviour)
 public:
  Ref<GameObject> Monster;  // the networked monster template, created by its name
  Ref<GameObject> UI;
  bool first = false;  // carried by the stream only
  float create = 0;
  float random = 0;
  int max_time = 40;
  int heath_monster = 100;
  int limit_monsters = 5;
  int All_monster_limit = 100;
  Ref<GameObject> track;  // the monster this device created last

  // Remote call of the master client: this member creates one monster with health `hp`.
  void CreateMonster(int hp);

  void Update() override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

  static constexpr int kMinHealth = 100, kMaxHealth = 249;
};

}  // namespace outpost
