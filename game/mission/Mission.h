#pragma once
// Mission: the script on the post's laptop ("Computer_Laptop"). Before the generators are
// restored, walking up to it shows the objective; after all four are restored, it plays the
// radio dialogue on the hub's mission text, clocked by `time`, and at the dialogue's end sets
// `dialog`, which opens the extraction point. `mission_Finaly` starts the second dialogue
// (the boss and the finale's helicopter) from 35 s.
//
// The dialogue windows are open intervals: at their exact ends nothing happens, and between
// two windows the line of the previous one stays. Only the 0-3 s and 35-45 s windows enable
// the text, so a player who has left the laptop's volume sees the rest of a dialogue only
// after coming back to a window that shows it again.
#include "engine/core/Core.h"

namespace outpost {

class Collider;
class Text;

class Mission : public Behaviour {
  OUTPOST_COMPONENT(Mission, Behaviour)
 public:
  bool online = false;
  Ref<GameObject> UIControl;  // the hub whose text_mission shows the lines
  Ref<GameObject> Language;
  Ref<GameObject> ready_generate_Online;  // the networked progress holder's object
  Ref<GameObject> Vertolet;               // the finale's helicopter: clip "scene_2", child "Start_Camera"
  Ref<GameObject> topholicopter;          // the hovering helicopter, with `holicopter`
  Ref<GameObject> boss;
  bool mission_complete = false;
  bool dialog = false;
  bool operation_sos = false;
  float time = 0;

  // Networked: every device sets mission_complete from the laptop owner's call.
  void mission_true(bool mission);
  // The helicopter countdown has ended: the final stage.
  void mission_Finaly();

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void Update() override;

 private:
  Text& missionText() const;
  void show(int row);
  void setTextShown(bool on);
  void switchColliderOff();
  // The hub is the child "UI" of the first player; a single-player level keeps its own hub
  // (the root object "UI") when the player has no such child.
  void takePlayerHub();
  // The distress call of the networked progress holder; a single-player level has none.
  void callDistress();
};

}  // namespace outpost
