#pragma once
// Monster: the brain of a single-player monster. It always knows where the player is; its
// sight ray only serves to switch the target to a squad mate it sees. It steers over the
// navigation mesh toward the target, stands and strikes within 5 units, groans at random
// intervals, and is stunned for 4 s by a head shot. The blows that wound the player are
// dealt by the MonsterAttack on `Attack_now`, which this brain switches on and off; squad
// mates are wounded by the brain itself.
#include <string>

#include "engine/core/Core.h"
#include "engine/physics/RaycastHitField.h"

namespace outpost {

class AudioSource;
class NavMeshAgent;
class MonsterAttack;

class Monster : public Behaviour {
  OUTPOST_COMPONENT(Monster, Behaviour)
 public:
  Ref<NavMeshAgent> agent;
  Ref<GameObject> GLAZA;
  Ref<GameObject> player;  // the current target: "Player" or a squad mate
  bool AIFriends = false;
  Ref<GameObject> MonsterM;
  Ref<GameObject> Attack_now;
  RaycastHit hit;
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

  // A head hit: stuns for 4 s counted from the first hit; later hits do not extend it.
  void ShotHead();

  void Start() override;
  void Update() override;

  static constexpr float kStrikeRange = 5;
  static constexpr float kSightRange = 150;
  // Every layer but layer 1.
  static constexpr int kSightMask = -3;

 private:
  void sight();
  void groan();
  void strike(float dt);
  void pursue();
  void targetPlayer();
  MonsterAttack& attack() const;
  void playState(const std::string& state);
};

}  // namespace outpost
