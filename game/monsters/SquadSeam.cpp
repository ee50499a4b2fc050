/*
 * Lets a monster read and lower a squad mate's health and show it on the hub without touching
 * AIMain itself. The brain is looked up once, at construction, and may be null, so present() has
 * to be asked before hp() or setHp(), which dereference it.
 */
#include "game/monsters/SquadSeam.h"

#include "engine/present/Animator.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"
#include "game/squad/AIMain.h"

namespace outpost {

SquadMate::SquadMate(GameObject& o) : object_(o), brain_(o.getComponent<AIMain>()) {}

float SquadMate::hp() const { return brain_->My_HP; }

void SquadMate::setHp(float hp) { brain_->My_HP = hp; }

void SquadMate::showPulse(World& w, float hp) const {
  const char* state = nullptr;
  if (hp >= 100)
    state = "pulse";
  else if (hp >= 30 && hp <= 80)
    state = "Pulse_Attention";
  else if (hp >= 0 && hp < 30)
    state = "Pulse_Danger";
  const std::string& n = object_.name();
  // A mate of another name has no indicator, so the hub is not even looked for.
  if (!state || (n != "John" && n != "Mike" && n != "Doni")) return;

  auto& hub = componentOn<UIControl>(w.find("UI"), "the object UI");
  // The test above lets only three names through, so the last branch can only be "Doni".
  Ref<GameObject>& indicator = n == "John" ? hub.J_pulse : n == "Mike" ? hub.M_pulse : hub.D_pulse;
  componentOn<Animator>(indicator, "the squad pulse").Play(state);
}

}  // namespace outpost
