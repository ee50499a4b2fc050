#pragma once
// Mission_end: the extraction volume of a single-player level. The player walking in after
// the mission script's last dialogue ends the level: the progress is stored ("Complite" rises
// by the level played), the play objects go off, the helicopter leaves and the final screen
// takes over with the level's kills and play time.
//
// In the networked level (`online`) each player boards for himself: a player walking in after
// the last dialogue is gone from every device's view, and on his own device the final screen
// takes over with his kills and play time; the others play on until they board. The player
// and hub are then the one who walks in (the scene names none), and `enemy` is switched off
// only when the scene gives one.
#include "engine/core/Core.h"

namespace outpost {

class Collider;
class UIControl;

class Mission_end : public Behaviour {
  OUTPOST_COMPONENT(Mission_end, Behaviour)
 public:
  bool online = false;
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

 private:
  // Stores the progress and starts the final screen with the hub's kills and play time.
  void showFinal(UIControl& hub);
  void boardOnline(GameObject& entering);
};

}  // namespace outpost
