#pragma once
// Mission_end: the extraction volume of a single-player level. The player walking in after
// the mission script's last dialogue ends the level: the progress is stored ("Complite" rises
// by the level played), the play objects go off, the helicopter leaves and the final screen
// takes over with the level's kills and play time.
#include "engine/core/Core.h"

namespace outpost {

class Collider;

class Mission_end : public Behaviour {
  OUTPOST_COMPONENT(Mission_end, Behaviour)
 public:
  Ref<GameObject> End_Camera;  // carries Final
  Ref<GameObject> End_UI;
  Ref<GameObject> mission;  // carries Mission
  Ref<GameObject> player;
  Ref<GameObject> player_ui;  // carries UIControl
  Ref<GameObject> enemy;
  Ref<GameObject> holicopter;  // the departing helicopter, a clip player
  Ref<GameObject> top;         // a further helicopter part; nothing here reads it

  void OnTriggerEnter(Collider& other) override;

  // "Complite" after ending a level: 0 becomes 1; 1 becomes 2 only by ending level 1; it
  // never falls and ending level 0 or 2 never raises it.
  static int progressAfter(int complite, float level);
};

}  // namespace outpost
