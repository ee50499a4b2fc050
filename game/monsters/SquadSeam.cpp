#include "game/monsters/SquadSeam.h"

#include "engine/present/Animator.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

SquadMate::SquadMate(GameObject& o) : object_(o) {
  Component* c = o.getComponent("AIMain");
  const FieldInfo* f = c ? c->typeInfo().findField("My_HP") : nullptr;
  if (f) {
    brain_ = c;
    field_ = f;
  }
}

float SquadMate::hp() const { return field_->get(*brain_).get<float>(); }

void SquadMate::setHp(float hp) { field_->set(*brain_, Json(hp), LoadContext(object_.world(), &object_)); }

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
  Ref<GameObject>& indicator = n == "John" ? hub.J_pulse : n == "Mike" ? hub.M_pulse : hub.D_pulse;
  componentOn<Animator>(indicator, "the squad pulse").Play(state);
}

}  // namespace outpost
