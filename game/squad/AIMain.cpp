/*
 * Drives one squad mate with a fixed run of steps each frame: choose a target, test for a fall,
 * look along the sight line, then fight or follow, and last run down the shot and reload waits.
 * sight() writes `enemy_see` and the selected zones that engaged() and Update() read, so it has to
 * run before the choice between them. FIRE, Fight and RELOAD share `anim_fire`, `anim_reload` and
 * the ammunition counts of one Weapon. fall() and WakeUP() are a pair: what the first switches
 * off, the second restores, apart from the behaviour itself, which must be enabled before WakeUP()
 * is called.
 */
#include "game/squad/AIMain.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "game/player/HeathController.h"
#include "game/player/Lookup.h"
#include "game/player/ShotAim.h"
#include "game/player/Weapon.h"

namespace outpost {

namespace {

// Whether the hit zone's monster still lives. A collider tagged as a monster that carries no
// hit zone, or whose monster has no health, has nothing left to fight.
bool zoneAlive(GameObject* zone) {
  if (!zone) return false;
  auto* aim = zone->getComponent<ShotAim>();
  if (!aim || !aim->Monster) return false;
  auto* health = aim->Monster->getComponent<HeathController>();
  // Health of exactly 0 counts as dead, the same limit at which the mate himself falls.
  return health && health->health > 0;
}

}  // namespace

// `hit` is exposed for reading only because sight() overwrites it, while the other names can be
// set from outside. `fellThisFrame_` is left out: it has meaning only inside a frame and until a
// revive.
void AIMain::reflect(TypeBuilder<AIMain>& b) {
  b.field("agent", &AIMain::agent)
      .field("GLAZA", &AIMain::GLAZA)
      .field("n1", &AIMain::n1)
      .field("n2", &AIMain::n2)
      .field("n3", &AIMain::n3)
      .field("player", &AIMain::player)
      .field("AIPos_0", &AIMain::AIPos_0)
      .field("AIPos_1", &AIMain::AIPos_1)
      .field("AIPos_2", &AIMain::AIPos_2)
      .field("AIPos_3", &AIMain::AIPos_3)
      .field("AIPos_4", &AIMain::AIPos_4)
      .field("AIPos_5", &AIMain::AIPos_5)
      .field("update_pos", &AIMain::update_pos)
      .readOnly("hit", [](const AIMain& m) { return m.hit; })
      .field("enemy_see", &AIMain::enemy_see)
      .field("Monster_selected", &AIMain::Monster_selected)
      .field("Moster_Select", &AIMain::Moster_Select)
      .field("pistolet", &AIMain::pistolet)
      .field("weapon", &AIMain::weapon)
      .field("berreta_top", &AIMain::berreta_top)
      .field("Sounds", &AIMain::Sounds)
      .field("SoundEffects", &AIMain::SoundEffects)
      .field("use_sound_fire", &AIMain::use_sound_fire)
      .field("speed_fire", &AIMain::speed_fire)
      .field("time_animation", &AIMain::time_animation)
      .field("anim_walk", &AIMain::anim_walk)
      .field("anim_ready", &AIMain::anim_ready)
      .field("anim_fire", &AIMain::anim_fire)
      .field("anim_reload", &AIMain::anim_reload)
      .field("My_HP", &AIMain::My_HP)
      .field("Search_box", &AIMain::Search_box)
      .field("DIE", &AIMain::DIE)
      .field("Dialog", &AIMain::Dialog);
  b.op("FIRE", &AIMain::FIRE).op("Fight", &AIMain::Fight).op("RELOAD", &AIMain::RELOAD).op("WakeUP", &AIMain::WakeUP);
}

// Splits the 120 draws almost evenly: 101 to 119 give point 5 and 81 to 99 point 0 (19 draws
// each), and points 1 to 4 get 20 draws each. A draw of 45, for example, fails the tests down to
// 61 and gives 2. The tests rely on their order, since the later ones check only a lower bound.
int AIMain::formationPoint(int r) {
  if (r == 0 || r == 100) return -1;  // the target stays
  if (r >= 101) return 5;
  if (r >= 81 && r <= 99) return 0;
  if (r >= 61 && r <= 80) return 1;
  if (r >= 41) return 2;
  if (r >= 21) return 3;
  return 4;
}

void AIMain::Start() {
  playState("Pistol_wait", "Avtomat_wait");
  update_pos = 20;  // the first formation point is chosen in the first frame
}

void AIMain::Update() {
  const float dt = world().deltaTime();
  fellThisFrame_ = false;
  update_pos += dt;
  if (update_pos > kChooseEvery) chooseFormationPoint();
  // A fall switches the brain off from the next frame; this frame's steps still run.
  if (My_HP <= 0) fall();
  // sight() must stand on the left, because it can change `enemy_see` in this same frame. Its true
  // result does not mean that a monster was seen, only that `enemy_see` decides.
  if (sight() && enemy_see)
    engaged();
  else
    follow();
  // Runs after the shot, so the shot's own frame counts toward the wait. With dt 0.25 and
  // `speed_fire` 0.5, a shot in frame 1 is cleared at the end of frame 2 and the next can come in
  // frame 3.
  cooldowns(dt);
}

void AIMain::chooseFormationPoint() {
  // The order here is the meaning of formationPoint()'s result: index k is AIPos_k.
  const Ref<GameObject>* points[] = {&AIPos_0, &AIPos_1, &AIPos_2, &AIPos_3, &AIPos_4, &AIPos_5};
  const int k = formationPoint(world().random().range(0, 119));
  if (k >= 0) player = *points[k];
  // Reset even when the draw leaves the target alone, so a "stay" also lasts a full period.
  update_pos = 0;
}

void AIMain::fall() {
  setEnabled(false);
  agent->setEnabled(false);
  // Must come before the flag below is set, since playState() plays nothing once it is.
  playState("DIE_2");
  fellThisFrame_ = true;
  DIE->setActive(true);
  // His collider: monsters' eyes look through a fallen mate.
  componentOn<CharacterController>(&gameObject(), "the squad mate").setEnabled(false);
  Dialog->setActive(false);
}

bool AIMain::sight() {
  Transform& eyes = GLAZA->transform();
  RaycastHit h;
  // A line that meets nothing leaves `enemy_see` as it was, so a fight under way goes on through
  // engaged().
  if (!physics(world()).raycast(eyes.position(), eyes.transformDirection({n1, n2, n3}), h, kInfinity, kSightMask))
    return true;
  hit = h;
  GameObject* seen = h.gameObject();
  if (h.distance <= kSightRange && seen->compareTag("monster")) {
    Moster_Select = seen;
    Monster_selected = seen;
    // Set before the health test; the branch for a dead monster clears it again further down.
    enemy_see = true;
    if (zoneAlive(seen)) {
      // Exactly 3 units is a strike, anything beyond it a shot.
      if (h.distance > kStrikeRange)
        FIRE();
      else
        Fight();
      sweep(false);
      // Stopping the animation leaves the box at whatever angle it had reached, so it is turned
      // back to straight ahead.
      Search_box->transform().setLocalRotation(Quat::identity());
      return true;
    }
    playState("Pistol_wait", "Avtomat_wait");
    Monster_selected = nullptr;
    sweep(true);
    enemy_see = false;
    return false;
  }
  // Something else is in the way. He stays engaged while the chosen monster lives, and gives up
  // only once it is dead or gone.
  if (enemy_see && !zoneAlive(Monster_selected.get())) disengage();
  return true;
}

void AIMain::engaged() {
  // The monster he went for was removed (a body goes 15 s after its death) while his sight
  // line met nothing: there is nothing left to walk toward.
  if (!Moster_Select) {
    disengage();
    follow();
    return;
  }
  if (!anim_ready) {
    anim_ready = true;
    playState("Pistol_ready_on", "Avtomat_ready_on");
  }
  agent->speed = kEngagedSpeed;
  // In the frame of a fall this step is still reached after the agent was switched off, hence the
  // health test.
  if (My_HP > 0) agent->SetDestination(Moster_Select->transform().position());
}

void AIMain::follow() {
  const float d = Vec3::distance(player->transform().position(), transform().position());
  if (d < kStandRange) {
    agent->speed = 0;
    // `anim_walk` remembers which state was last played, so each change of pace starts its
    // animation once instead of every frame.
    if (anim_walk) {
      anim_walk = false;
      playState("Pistol_run_off", "Avtomat_run_off");
    }
  } else {
    agent->speed = kRunSpeed;
    agent->SetDestination(player->transform().position());
    if (!anim_walk) {
      anim_walk = true;
      playState("Pistol_run_on", "Avtomat_run_on");
    }
  }
}

void AIMain::cooldowns(float dt) {
  if (anim_fire) {
    time_animation += dt;
    if (time_animation >= speed_fire) {
      // Back to 0 as the flag clears, so the next shot or reload starts counting afresh.
      time_animation = 0;
      anim_fire = false;
    }
  }
  if (anim_reload) {
    time_animation += dt;
    if (time_animation >= kReloadTime) {
      time_animation = 0;
      anim_reload = false;
    }
  }
}

void AIMain::disengage() {
  agent->speed = kRunSpeed;
  enemy_see = false;
  sweep(true);
}

void AIMain::FIRE() {
  if (anim_reload) return;
  Weapon& w = gun();
  // While the shot wait runs and rounds remain, neither branch applies and the call does nothing.
  if (!anim_fire && w.currentBullets > 0) {
    anim_fire = true;
    playSound(use_sound_fire);
    if (pistolet) {
      playState("Pistol_ready_fire");
      componentOn<Animation>(berreta_top, "berreta_top").Play("fire");
    } else {
      playState("Avtomat_ready_fire");
    }
    w.Fire(0);
    return;
  }
  if (w.currentBullets == 0) RELOAD();
}

void AIMain::Fight() {
  if (anim_reload) return;
  Weapon& w = gun();
  // A strike needs a loaded round too; on an empty magazine it becomes a reload, as in FIRE().
  if (!anim_fire && w.currentBullets > 0) {
    anim_fire = true;
    playState("Avtomat_ready_Fither");
    w.Fire(1);
    return;
  }
  if (w.currentBullets == 0) RELOAD();
}

void AIMain::RELOAD() {
  Weapon& w = gun();
  // Without spare rounds no reload starts, so he does not get stuck in the reload wait.
  if (anim_reload || w.bulletsLeft <= 0) return;
  anim_reload = true;
  playSound(1);
  if (pistolet) {
    playState("Pistol_ready_reload");
    componentOn<Animation>(berreta_top, "berreta_top").Play("reload");
  } else {
    playState("Avtomat_ready_reload");
  }
  // The weapon is told at once; `anim_reload` then holds back shots and strikes for `kReloadTime`.
  w.Reload();
}

void AIMain::WakeUP() {
  // Update() did not run while he lay disabled, so the flag is still set from the fall and would
  // swallow "WAKE_UP".
  fellThisFrame_ = false;
  playState("WAKE_UP");
  Monster_selected = nullptr;
  enemy_see = false;
  Dialog->setActive(true);
  // Must be above 0 before the next Update(), or he would fall again at once.
  My_HP = kWakeHp;
  componentOn<CharacterController>(&gameObject(), "the squad mate").setEnabled(true);
  sweep(true);
  agent->setEnabled(true);
}

void AIMain::sweep(bool on) { componentOn<Animation>(Search_box, "Search_box").setEnabled(on); }

void AIMain::playState(const char* pistolState, const char* rifleState) {
  playState(pistolet ? pistolState : rifleState);
}

void AIMain::playState(const char* state) {
  // The frame of a fall still runs its steps, but a run or a raised weapon must not stand the
  // falling man up again: he lies in "DIE_2" until WakeUP.
  if (fellThisFrame_) return;
  componentOn<Animator>(&gameObject(), "the squad mate").Play(state);
}

// `index` must lie within `Sounds`: RELOAD() uses clip 1 and FIRE() the clip at `use_sound_fire`.
void AIMain::playSound(int index) { SoundEffects->PlayOneShot(Sounds[index]); }

Weapon& AIMain::gun() const { return componentOn<Weapon>(weapon, "weapon"); }

}  // namespace outpost
