/*
 * Sends a living monster's place when due, groans, looks for a target if it has none, steers,
 * counts the stun and then strikes or pursues. Both branches go through handOver, which passes the
 * target to the attack component along with the order to strike or hold. chooseTarget sets
 * `player`, `Player_P` and `UI` together, so the three describe one player. Death runs from DIE_OK
 * through the remote call to DIE_OK_Online, after which `DIE` ends each Update at its first line.
 */
#include "game/monsters/MonsterOnline.h"

#include "engine/core/FieldTraits.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "game/monsters/MonsterAttackOnline.h"
#include "game/monsters/MonsterSteps.h"
#include "game/player/HeathController.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

void MonsterOnline::reflect(TypeBuilder<MonsterOnline>& b) {
  b.field("agent", &MonsterOnline::agent)
      .field("player", &MonsterOnline::player)
      .field("Player_P", &MonsterOnline::Player_P)
      .field("UI", &MonsterOnline::UI)
      .field("MonsterM", &MonsterOnline::MonsterM)
      .field("Attack_now", &MonsterOnline::Attack_now)
      .field("Sounds", &MonsterOnline::Sounds)
      .field("SourceAudio", &MonsterOnline::SourceAudio)
      .field("stoped", &MonsterOnline::stoped)
      .field("Shot", &MonsterOnline::Shot)
      .field("shot_time", &MonsterOnline::shot_time)
      .field("timer_sound", &MonsterOnline::timer_sound)
      .field("random_timer_sound", &MonsterOnline::random_timer_sound)
      .field("anim_walk", &MonsterOnline::anim_walk)
      .field("anim_attack", &MonsterOnline::anim_attack)
      .field("speed_monster", &MonsterOnline::speed_monster)
      .field("update_pos_m", &MonsterOnline::update_pos_m)
      .field("DIE", &MonsterOnline::DIE)
      .field("kill", &MonsterOnline::kill);
  b.op("ShotHead", &MonsterOnline::ShotHead).op("DIE_OK", &MonsterOnline::DIE_OK);
  // Every device's copy broadcasts its place; only the owner's copy declares the death.
  b.op("PositionMonster", &MonsterOnline::PositionMonster).networked(NetPolicy::AnyMember);
  b.op("DIE_OK_Online", &MonsterOnline::DIE_OK_Online).networked(NetPolicy::Owner);
}

void MonsterOnline::Start() {
  playState("walking");
  chooseTarget();
  Attack_now = &gameObject();
}

void MonsterOnline::Update() {
  if (DIE) return;
  World& w = world();
  const float dt = w.deltaTime();

  update_pos_m -= dt;
  // Handled before the target and stun tests, so a waiting or stunned monster still reports its
  // place.
  if (update_pos_m < 0) {
    update_pos_m = kPositionEvery;
    net::rpcOrLocal(gameObject(), "PositionMonster", {vecToJson(transform().localPosition())});
  }
  monster_steps::groan(w, timer_sound, random_timer_sound, Sounds, *SourceAudio);

  // A monster made before any player came (or in a level without one) waits for a target.
  if (!player) chooseTarget();
  // chooseTarget changes nothing when it finds no living player, so the frame can end here without
  // a target; the search repeats on the next one.
  if (!player) return;

  if (!stoped && !Shot) agent->SetDestination(player->transform().position());
  monster_steps::stunClock(dt, Shot, shot_time, anim_walk, *agent);

  const float d = Vec3::distance(player->transform().position(), transform().position());
  if (Shot) return;
  if (d < monster_steps::kStrikeRange)
    strike();
  else if (d > monster_steps::kStrikeRange)
    pursue();
  // At exactly the strike range neither branch runs.
}

void MonsterOnline::strike() {
  stoped = true;
  agent->speed = 0;
  if (!anim_attack) {
    anim_attack = true;
    playState("Attack");
    anim_walk = false;
  }
  // Repeated each frame because a blow lowers the flag, and because a new target has to reach the
  // attack component before the next blow.
  handOver(true);
  // The target went down: the next living player, if there is one.
  if (UIControl* hub = targetHub(); hub && hub->heath < 0) chooseTarget();
}

void MonsterOnline::pursue() {
  agent->SetDestination(player->transform().position());
  // The target is handed over even out of reach, since a blow sent by another device is applied
  // here to whatever hub was set last.
  handOver(false);
  // Brings back the full speed after strike set it to 0 or the end of a stun set it to 1.
  agent->speed = static_cast<float>(speed_monster);
  if (!anim_walk) {
    anim_walk = true;
    playState("walking");
    anim_attack = false;
  }
  stoped = false;
}

void MonsterOnline::handOver(bool due) {
  auto& attack = componentOn<MonsterAttackOnline>(Attack_now, "Attack_now");
  attack.UIControl = UI;
  attack.Player = Player_P;
  // Each player carries a UI of its own, so the search starts below the targeted one and not at
  // the root of the scene. If nothing is found, `Pain` becomes null instead of keeping the
  // previous player's object.
  Transform* pain = Player_P ? Player_P->transform().find("UI/Pain") : nullptr;
  attack.Pain = pain ? &pain->gameObject() : nullptr;
  attack.now_attack = due;
}

void MonsterOnline::chooseTarget() {
  for (GameObject* p : world().findGameObjectsWithTag("Player")) {
    GameObject* ui = findChildSegment(*p, "UI");
    auto* hub = ui ? ui->getComponent<UIControl>() : nullptr;
    // A tagged object without a UI child or without a hub on it is passed over like a player with
    // no health left.
    if (hub && hub->heath > 0) {
      player = p;
      Player_P = p;
      UI = ui;
      return;
    }
  }
}

UIControl* MonsterOnline::targetHub() const { return UI ? UI->getComponent<UIControl>() : nullptr; }

void MonsterOnline::ShotHead() {
  // Without this, a hit after death would play "Shot" over whatever Die_now had started and stop
  // the agent again.
  if (DIE) return;
  Shot = true;
  playState("Shot");
  componentOn<NavMeshAgent>(&gameObject(), "the monster").speed = 0;
}

// `DIE` is not set here but in the remote call, so the sender's copy dies by the same path as the
// others.
void MonsterOnline::DIE_OK() { net::rpcOrLocal(gameObject(), "DIE_OK_Online"); }

void MonsterOnline::DIE_OK_Online() {
  // Set before Die_now runs, so Update and ShotHead already treat the monster as dead during its
  // steps.
  DIE = true;
  componentOn<HeathController>(&gameObject(), "the monster").Die_now();
}

void MonsterOnline::PositionMonster(Vec3 Position_R) {
  // The message carries a local position but Warp takes a world one, so the agent's place is read
  // back from the transform.
  transform().setLocalPosition(Position_R);
  // The agent is put there too, or it would carry on from where it stood.
  if (agent) agent->Warp(transform().position());
}

void MonsterOnline::OnSerializeNetworkView(net::NetStream& stream) { stream.sync(kill); }

void MonsterOnline::playState(const std::string& state) { componentOn<Animator>(MonsterM, "MonsterM").Play(state); }

}  // namespace outpost
