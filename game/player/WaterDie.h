#pragma once
// water_die: a water volume of the single-player level. The player walking into it dies
// (the hub's death state); his health is left as it was.
#include "engine/core/Core.h"

namespace outpost {

class water_die : public Behaviour {
  OUTPOST_COMPONENT(water_die, Behaviour)
 public:
  Ref<GameObject> UIControl;  // the hub's object, "UI"

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace outpost
