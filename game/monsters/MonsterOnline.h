#pragma once
// MonsterOnline: the brain of a networked monster. Every device runs every monster's copy (no
// owner test): it hunts the first living player in scene order, never a squad mate, has no
// sight ray, and every 3 s tells every device where it stands (the last word received wins).
// Strikes hand the target to the MonsterAttackOnline on `Attack_now`; the death is declared
// to every device by DIE_OK_Online.
#include <string>

#include "engine/core/Core.h"
#include "net/NetworkView.h"

namespace outpost {

class AudioSource;
class NavMeshAgent;
class MonsterAttackOnline;
class UIControl;

class MonsterOnline : public Behaviour, public net::StreamObserver {
  OUTPOST_COMPONENT(MonsterOnline, Behaviour)
 public:
  Ref<NavMeshAgent> agent;
  Ref<GameObject> player;    // the current target
  Ref<GameObject> Player_P;  // the targeted player's object
  Ref<GameObject> UI;        // its hub, the child "UI" of Player_P
  Ref<GameObject> MonsterM;
  Ref<GameObject> Attack_now;
  List<AudioClipRef> Sounds;
  Ref<AudioSource> SourceAudio;
  bool stoped = false;
  bool Shot = false;
  float shot_time = 0;
  float timer_sound = 0;
  float random_timer_sound = 15;
  bool anim_walk = false;
  bool anim_attack = false;
  int speed_monster = 3;
  float update_pos_m = 3;
  bool DIE = false;
  bool kill = false;  // carried by the stream only

  void ShotHead();
  // The health reached 0 here: declares the death to every device.
  void DIE_OK();
  // Remote calls.
  void DIE_OK_Online();
  void PositionMonster(Vec3 Position_R);

  void Start() override;
  void Update() override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

  static constexpr float kPositionEvery = 3;

 private:
  // The first player (tag "Player", scene order) whose hub has health above 0; with none
  // alive the target stays.
  void chooseTarget();
  void strike();
  void pursue();
  void handOver(bool due);
  UIControl* targetHub() const;
  void playState(const std::string& state);
};

}  // namespace outpost
