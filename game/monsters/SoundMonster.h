#pragma once
// SoundMonster: one of three nested trigger zones (outer 0, middle 1, inner 2) that share a
// main object with the tension sound and the proximity level `see`. The level moves one step
// at a time and counts zones, not monsters: only a monster entering the next zone out of the
// current level raises it, and the first one to leave the zone of the current level lowers it.
//
// A monster removed or deactivated inside a zone gets no exit event (triggers report only
// colliders that move out), so each zone keeps the monster colliders inside it and drops the
// ones that are gone; a zone left with no monster at all then lowers the level as a leave does.
#include <vector>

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

  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  SoundMonster& main() const;
  // The leave rule of this zone: lowers the level when it stands at this zone's.
  bool leave();

  std::vector<Ref<Collider>> inside_;
  // The last monster vanished while an inner zone still held the level above this one: this
  // zone lowers it once the inner ones have.
  bool emptiedByRemoval_ = false;
};

}  // namespace outpost
