/*
 * Casts the sight ray each frame, advances the groan timer, steers, counts a stun and then picks
 * strike or pursue by the distance to `player`. The two branches share `stoped`, `anim_attack` and
 * `anim_walk`, so an animation starts on a change of state and not on each frame. Start has to run
 * first, because it fills `player` and `Attack_now`, on which the later steps rely.
 */
#include "game/monsters/Monster.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "game/monsters/MonsterAttack.h"
#include "game/monsters/MonsterSteps.h"
#include "game/monsters/SquadSeam.h"
#include "game/player/Lookup.h"

namespace outpost {

void Monster::reflect(TypeBuilder<Monster>& b) {
  b.field("agent", &Monster::agent)
      .field("GLAZA", &Monster::GLAZA)
      .field("player", &Monster::player)
      .field("AIFriends", &Monster::AIFriends)
      .field("MonsterM", &Monster::MonsterM)
      .field("Attack_now", &Monster::Attack_now)
      .readOnly("hit", [](const Monster& m) { return m.hit; })
      .field("Sounds", &Monster::Sounds)
      .field("SourceAudio", &Monster::SourceAudio)
      .field("stoped", &Monster::stoped)
      .field("Shot", &Monster::Shot)
      .field("shot_time", &Monster::shot_time)
      .field("timer_sound", &Monster::timer_sound)
      .field("random_timer_sound", &Monster::random_timer_sound)
      .field("anim_walk", &Monster::anim_walk)
      .field("anim_attack", &Monster::anim_attack)
      .field("speed_monster", &Monster::speed_monster);
  b.op("ShotHead", &Monster::ShotHead);
}

void Monster::Start() {
  playState("walking");
  player = world().find("Player");
  // Replaces whatever was set beforehand: the MonsterAttack is looked up on the monster itself.
  Attack_now = &gameObject();
}

void Monster::Update() {
  const float dt = world().deltaTime();
  sight();
  groan();

  if (!stoped && !Shot) agent->SetDestination(player->transform().position());
  // Runs before the test of `Shot` below, so the frame that ends a stun already strikes or
  // pursues.
  monster_steps::stunClock(dt, Shot, shot_time, anim_walk, *agent);

  const float d = Vec3::distance(player->transform().position(), transform().position());
  if (Shot) return;
  if (d < kStrikeRange)
    strike(dt);
  else if (d > kStrikeRange)
    pursue();
  // At exactly the strike range neither branch runs.
}

void Monster::sight() {
  Transform& eyes = GLAZA->transform();
  RaycastHit h;
  // A ray that meets nothing leaves both the target and the last `hit` as they were.
  if (!physics(world()).raycast(eyes.position(), eyes.forward(), h, kInfinity, kSightMask)) return;
  hit = h;
  if (h.distance <= kSightRange && h.collider->gameObject().compareTag("AIFriends")) {
    player = &h.collider->gameObject();
    AIFriends = true;
  }
}

void Monster::groan() { monster_steps::groan(world(), timer_sound, random_timer_sound, Sounds, *SourceAudio); }

void Monster::strike(float dt) {
  stoped = true;
  agent->speed = 0;
  if (!anim_attack) {
    anim_attack = true;
    playState("Attack");
    anim_walk = false;
  }
  if (AIFriends) {
    SquadMate mate(*player);
    // A tagged object without the brain is still attacked in animation, but it loses nothing and
    // stays the target.
    if (!mate.present()) return;
    // Scaled by frame time to 10 health per second: a frame of 0.02 s takes 0.2, and a mate with
    // 100 lasts about 10 s.
    const float hp = mate.hp() - 10 * dt;
    mate.setHp(hp);
    mate.showPulse(world(), hp);
    if (hp <= 0) targetPlayer();
  } else {
    // MonsterAttack lowers this flag with each blow, so it is raised again on every striking
    // frame.
    attack().now_attack = true;
  }
}

void Monster::pursue() {
  if (AIFriends) {
    // The mate may have lost his health to something else while out of reach, which the test in
    // strike would not notice.
    SquadMate mate(*player);
    if (mate.present() && mate.hp() <= 0) targetPlayer();
  }
  // Set again after Update because `stoped` may have held that call back, or the target may have
  // changed just above.
  agent->SetDestination(player->transform().position());
  attack().now_attack = false;
  agent->speed = static_cast<float>(speed_monster);
  if (!anim_walk) {
    anim_walk = true;
    playState("walking");
    anim_attack = false;
  }
  stoped = false;
}

void Monster::targetPlayer() {
  player = world().find("Player");
  AIFriends = false;
}

void Monster::ShotHead() {
  Shot = true;
  playState("Shot");
  // The stop holds until stunClock ends the stun: Update returns early while `Shot` is set, so
  // neither strike nor pursue writes the speed.
  componentOn<NavMeshAgent>(&gameObject(), "the monster").speed = 0;
}

MonsterAttack& Monster::attack() const { return componentOn<MonsterAttack>(Attack_now, "Attack_now"); }

void Monster::playState(const std::string& state) { componentOn<Animator>(MonsterM, "MonsterM").Play(state); }

}  // namespace outpost
