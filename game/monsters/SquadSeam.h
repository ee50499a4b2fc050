#pragma once
// What a monster needs of a squad mate it targets: the health `My_HP` of his brain `AIMain`
// and his pulse on the hub. An object tagged as a squad mate that carries no such brain is
// seen and pursued like one but has no health to lower.
#include <string>

#include "engine/core/Core.h"

namespace outpost {

class AIMain;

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
  AIMain* brain_ = nullptr;
};

}  // namespace outpost
