#pragma once
// SoundMonster: one of three nested trigger zones (outer 0, middle 1, inner 2) that share a
// main object with the tension sound and the proximity level `see`. The level moves one step
// at a time and counts zones, not monsters: only a monster entering the next zone out of the
// current level raises it, and the first one to leave the zone of the current level lowers it.
#include "engine/core/Core.h"

namespace outpost {

class SoundMonster : public Behaviour {
  OUTPOST_COMPONENT(SoundMonster, Behaviour)
 public:
  int variant = 0;
  float maxvolume = 0;
  float minvolume = 0;
  Ref<GameObject> TriggerMain;
  int see = 0;  // read on the main object only

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  SoundMonster& main() const;
};

}  // namespace outpost
