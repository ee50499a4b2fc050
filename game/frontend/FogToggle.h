#pragma once
// FogToggle: the settings panel's fog switch. It turns the fog of every Environment of the
// scene on or off (a level's light set-ups each carry one, so the choice holds whichever is in
// effect), shows the state with a check mark, and keeps the choice in the preference "Fog_off"
// (1: off; a store without it leaves the scene's own fog), restored when it starts.
#include "engine/core/Core.h"

namespace outpost {

class FogToggle : public Behaviour {
  OUTPOST_COMPONENT(FogToggle, Behaviour)
 public:
  Ref<GameObject> checkmark;

  void Toggle();
  void Start() override;
  // Whether the fog is on: that of the Environment in effect (on without one).
  bool fogOn() const;

 private:
  void apply(bool on);
};

}  // namespace outpost
