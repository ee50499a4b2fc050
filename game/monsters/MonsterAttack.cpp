/*
 * Counts time while `now_attack` is up and turns each full interval into one blow on the health
 * kept by the hub. Update calls Attack_now, which makes the player react, subtracts a random
 * amount, lowers the flag and passes the remaining health to showPulse, then calls DeathState if
 * it is below zero. Start has to find the scene objects first, because the blow reaches its
 * components through them.
 */
#include "game/monsters/MonsterAttack.h"

#include <cstdio>

#include "engine/present/Animator.h"
#include "game/movement/MoveController.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {

// A float in its plain text form: up to seven significant digits, no trailing zeros.
std::string floatText(float v) {
  // The longest results, such as -1.234567e-38, have 13 characters, so the buffer has room to
  // spare.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}

}  // namespace

void MonsterAttack::reflect(TypeBuilder<MonsterAttack>& b) {
  b.field("now_attack", &MonsterAttack::now_attack)
      .field("time_attack", &MonsterAttack::time_attack)
      .field("UIControl", &MonsterAttack::UIControl)
      .field("Pain", &MonsterAttack::Pain)
      .field("Player", &MonsterAttack::Player);
  b.op("Attack_now", &MonsterAttack::Attack_now);
}

void MonsterAttack::Start() {
  World& w = world();
  UIControl = w.find("UI");
  Pain = w.find("UI/Pain");
  Player = w.find("Player");
}

void MonsterAttack::Update() {
  if (!now_attack) return;
  time_attack += world().deltaTime();
  // With frames of 0.25 s the test passes on the third counted frame, at 0.75 s; the 0.05 s beyond
  // the interval is dropped, not carried over.
  if (time_attack > kBlowInterval) {
    time_attack = 0;
    Attack_now();
    componentOn<Animator>(Pain, "Pain").Play("Pain_Now");
  }
}

void MonsterAttack::Attack_now() {
  World& w = world();
  outpost::UIControl& h = hub();
  // Judged before the damage, so the blow that takes the last health still shows pain, while later
  // ones skip the reaction.
  if (h.heath > 0) {
    componentOn<MoveController>(Player, "Player").addforce = true;
    h.ready_ok = true;
    h.READY("");
    h.PainSound();
    componentOn<Animator>(Player, "Player").Play(h.pistolet ? "Pistol_pain" : "Avtomat_pain");
  }
  h.heath -= w.random().range(1.0f, 15.0f);
  w.log().info("ATTACK NOW");
  // Copied once, so the band, the death test and the final log line use the same number whatever
  // DeathState does to the hub.
  const float health = h.heath;
  // Each blow has to be asked for anew; otherwise blows would go on landing after the brain had
  // stopped striking.
  now_attack = false;

  showPulse(h, health);

  // Every blow below zero runs the death steps again.
  if (health < 0) h.DeathState();
  w.log().info(floatText(health));
}

void MonsterAttack::showPulse(outpost::UIControl& h, float health) {
  // Exactly 80, 30 or 0 leave the indicator as it was.
  const char* band = health > 80                  ? "pulse"
                     : health > 30 && health < 80 ? "Pulse_Attention"
                     : health > 0 && health < 30  ? "Pulse_Danger"
                                                  : nullptr;
  if (band) componentOn<Animator>(h.Pulse, "the hub's Pulse").Play(band);
}

outpost::UIControl& MonsterAttack::hub() const { return componentOn<outpost::UIControl>(UIControl, "UIControl"); }

}  // namespace outpost
