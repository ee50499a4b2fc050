#pragma once
// What a monster needs of a squad mate it targets: the health `My_HP` of its brain `AIMain`
// and the mate's pulse on the hub. The squad brain is reached by its registered name, so the
// monsters do not depend on the squad's headers. An object tagged as a squad mate that carries
// no such brain is seen and pursued like one but has no health to lower.
#include <string>

#include "engine/core/Core.h"

namespace outpost {

class SquadMate {
 public:
  explicit SquadMate(GameObject& o);
  bool present() const { return brain_ != nullptr; }
  float hp() const;
  void setHp(float hp);
  // Plays the band of `hp` on the hub's indicator for this mate ("John" J_pulse, "Mike"
  // M_pulse, "Doni" D_pulse); other names have none, and 80 < hp < 100 or hp < 0 plays nothing.
  void showPulse(World& w, float hp) const;

 private:
  GameObject& object_;
  Component* brain_ = nullptr;
  const FieldInfo* field_ = nullptr;
};

}  // namespace outpost
