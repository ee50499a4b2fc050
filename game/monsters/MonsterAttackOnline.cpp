/*
 * Splits a blow into a draw and its effect: Update counts the interval, Attack_now draws the
 * damage and sends it, and Attack_now_Online applies it. The effect reuses the pulse bands of the
 * single-player MonsterAttack and ends in putDown when health falls below zero. `UIControl`,
 * `Pain` and `Player` are filled by MonsterOnline::handOver, which has to run before a blow is
 * applied.
 */
#include "game/monsters/MonsterAttackOnline.h"

#include "engine/present/Animator.h"
#include "game/monsters/MonsterAttack.h"
#include "game/movement/MoveControllerOnline.h"
#include "game/movement/ViewControllerOnline.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

void MonsterAttackOnline::reflect(TypeBuilder<MonsterAttackOnline>& b) {
  b.field("now_attack", &MonsterAttackOnline::now_attack)
      .field("time_attack", &MonsterAttackOnline::time_attack)
      .field("UIControl", &MonsterAttackOnline::UIControl)
      .field("Pain", &MonsterAttackOnline::Pain)
      .field("Player", &MonsterAttackOnline::Player)
      .field("attack", &MonsterAttackOnline::attack);
  b.op("Attack_now", &MonsterAttackOnline::Attack_now);
  // Open to any member because each device's copy counts its own interval and sends its own blows,
  // not just the owner's.
  b.op("Attack_now_Online", &MonsterAttackOnline::Attack_now_Online).networked(NetPolicy::AnyMember);
}

void MonsterAttackOnline::Update() {
  if (!now_attack) return;
  time_attack += world().deltaTime();
  if (time_attack > kBlowInterval) {
    time_attack = 0;
    Attack_now();
  }
}

void MonsterAttackOnline::Attack_now() {
  // The amount is drawn before sending: a draw inside the remote call would take different health
  // on different devices.
  net::rpcOrLocal(gameObject(), "Attack_now_Online", {world().random().range(kMinBlow, kMaxBlow)});
}

void MonsterAttackOnline::Attack_now_Online(float Demage) {
  World& w = world();
  // Stands before the health test, so it also plays for a blow on a player with no health left.
  componentOn<Animator>(Pain, "Pain").Play("Pain_Now");
  auto& h = componentOn<outpost::UIControl>(UIControl, "UIControl");
  if (h.heath > 0) {
    componentOn<MoveControllerOnline>(Player, "Player").addforce = true;
    h.ready_ok = true;
    h.READY("");
    h.PainSound();
    componentOn<Animator>(Player, "Player").Play(h.pistolet ? "Pistol_pain" : "Avtomat_pain");
  }
  h.heath -= Demage;
  w.log().info("ATTACK NOW");
  // A blow sent by another device lowers the flag here too; the local count in `time_attack` then
  // pauses, keeping its value, until handOver raises the flag again.
  now_attack = false;
  const float health = h.heath;
  MonsterAttack::showPulse(h, health);
  // With 6 left, a blow of 9.5 gives -3.5 and the player goes down; a blow of exactly 6 leaves 0,
  // which does not.
  if (health < 0) putDown(h);
}

// The fall: walking, look and fire stop, and the downed-player screen comes up in place of
// the death screen.
void MonsterAttackOnline::putDown(outpost::UIControl& h) {
  h.Pulse->setActive(false);
  h.Cancel();
  h.Aim->setActive(false);
  h.btn_ready->setActive(false);
  h.play_animation = true;
  // Takes back the `ready_ok` that the pain reaction set earlier in the same blow.
  h.ready_ok = false;
  h.playPlayerState("DIE");
  auto& walk = componentOn<MoveControllerOnline>(h.player, "the hub's player");
  walk.active_walk = false;
  h.btn_F->setActive(false);
  h.btn_R->setActive(false);
  h.btn_D->setActive(true);
  h.DeadPause->setActive(true);
  auto& look = componentOn<ViewControllerOnline>(h.player, "the hub's player");
  look.reset_y();
  look.mouser_Y = false;
  look.ready_num = false;
  look.setEnabled(false);
  walk.stop_run();
  world().log().info("DIE");
}

void MonsterAttackOnline::OnSerializeNetworkView(net::NetStream& stream) { stream.sync(attack); }

}  // namespace outpost
