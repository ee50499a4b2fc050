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
//
// In the networked level every device runs the script: the laptop's trigger tells every
// member (mission_true) when a player reports with the room's four generators restored, and
// every device's clock then runs the dialogue on its own player's hub. The distress call
// starts the room's helicopter countdown (Settings_Generators), whose end calls
// mission_Finaly on every device.
#include "engine/core/Core.h"
#include "net/NetworkView.h"

namespace outpost {

class Collider;
class Text;
class Settings_Generators;

class Mission : public Behaviour, public net::StreamObserver {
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
  void OnSerializeNetworkView(net::NetStream& stream) override;

 private:
  Text& missionText() const;
  void show(int row);
  void setTextShown(bool on);
  void switchColliderOff();
  // The hub is the child "UI" of the player (networked: this device's own player); a
  // single-player level keeps its own hub (the root object "UI") when the player has no such
  // child.
  void takePlayerHub();
  // The networked progress holder; nullptr while the generators have not reached this device.
  Settings_Generators* holder();
  // The distress call of the networked progress holder; a single-player level has none.
  void callDistress();
};

}  // namespace outpost
