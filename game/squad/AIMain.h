#pragma once
// AIMain: the brain of a squad mate (John, Mike, Doni). He runs after one of six formation
// points that move with the player, choosing one at random every 15 s; he looks along a fixed
// sight line and, when it meets a living monster within 100 units, stands, raises his weapon,
// turns toward it and fires (from beyond 3 units) or strikes (from 3 or nearer), reloading when
// the magazine runs dry. Monsters lower `My_HP`; at 0 he falls and switches himself off until
// the player revives him, when WakeUP() stands him up with 80 health.
//
// His shots go through the same Weapon and hit zones as the player's.
#include "engine/core/Core.h"
#include "engine/physics/RaycastHitField.h"

namespace outpost {

class AudioSource;
class NavMeshAgent;
class Weapon;

class AIMain : public Behaviour {
  OUTPOST_COMPONENT(AIMain, Behaviour)
 public:
  Ref<NavMeshAgent> agent;
  Ref<GameObject> GLAZA;
  float n1 = 0, n2 = 0, n3 = 1;  // the sight direction in the eyes' local axes
  Ref<GameObject> player;        // whom he follows: normally one of the formation points
  Ref<GameObject> AIPos_0, AIPos_1, AIPos_2, AIPos_3, AIPos_4, AIPos_5;
  float update_pos = 20;
  RaycastHit hit;
  bool enemy_see = false;
  Ref<GameObject> Monster_selected;  // the monster hit zone in sight
  Ref<GameObject> Moster_Select;     // the same zone, as the point to turn and move toward
  bool pistolet = true;
  Ref<GameObject> weapon;
  Ref<GameObject> berreta_top;
  List<AudioClipRef> Sounds;
  Ref<AudioSource> SoundEffects;
  int use_sound_fire = 0;
  float speed_fire = 0.5f;
  float time_animation = 0;
  bool anim_walk = false;
  bool anim_ready = false;
  bool anim_fire = false;
  bool anim_reload = false;
  float My_HP = 120;
  Ref<GameObject> Search_box;
  Ref<GameObject> DIE;
  Ref<GameObject> Dialog;

  void FIRE();
  void Fight();
  void RELOAD();
  // The revive: called by the hub after it has enabled this behaviour again.
  void WakeUP();

  void Start() override;
  void Update() override;

  static constexpr float kSightRange = 100;
  static constexpr float kStrikeRange = 3;
  static constexpr float kRunSpeed = 7;
  static constexpr float kEngagedSpeed = 0.05f;
  static constexpr float kStandRange = 5;
  static constexpr float kChooseEvery = 15;
  static constexpr float kReloadTime = 1.2f;
  static constexpr float kWakeHp = 80;
  // Every layer but layer 1.
  static constexpr int kSightMask = -3;

  // The formation point for a draw r of 0..119: 0 to 5, or -1 where the target stays (0, 100).
  static int formationPoint(int r);

 private:
  void chooseFormationPoint();
  void fall();
  // Returns false when the sight saw a dead monster and the frame goes straight to following.
  bool sight();
  void engaged();
  void follow();
  void cooldowns(float dt);
  void disengage();
  void sweep(bool on);
  void playState(const char* pistolState, const char* rifleState);
  void playState(const char* state);
  void playSound(int index);
  Weapon& gun() const;

  bool fellThisFrame_ = false;
};

}  // namespace outpost
