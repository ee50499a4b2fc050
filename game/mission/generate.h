#pragma once
// generate: one generator station. The player walks into its trigger volume and takes it
// (the hub's take button); while it is worked he faces the machine, cannot walk or look, and
// its restoration rises by 3 points a second. At 100 % it is restored and hums, and the hub's
// count of restored stations rises (which starts the hub's countdown). Leaving the volume or
// the cancel button pauses the work; the percentage is kept.
//
// The stations of a level sit at "gerador2/Generate_1/01" .. "gerador2/Generate_4/04" (see
// Stations.h).
//
// `online` marks the networked level's stations, shared by the room: whoever walks in is the
// station's player and hub; the hub's take tells every device (activegenerator, statusgen)
// and the worker's own device advances it, 2 points a second, and sends its percentage to the
// room (UpdateGenerator). Its 100 % restores the station for the room: the room's progress
// holder (Settings_Generators) counts it and adds 120 s on every device.
#include "engine/core/Core.h"
#include "net/NetworkView.h"

namespace outpost {

class UIControl;
class Settings_Generators;

class generate : public Behaviour, public net::StreamObserver {
  OUTPOST_COMPONENT(generate, Behaviour)
 public:
  static constexpr float kRatePerSecond = 3;        // percent
  static constexpr float kOnlineRatePerSecond = 2;  // percent, networked level

  bool online = false;
  float status = 0;  // percent; may pass 100 by the last frame's step
  int generate_n = 0;    // take code: the hub starts work here
  int generate_out = 0;  // leave code: the hub stops work here
  bool ready = false;    // being worked (set and cleared by the hub)
  bool complite = false; // restored
  Ref<GameObject> UIControl;  // the hub's object
  Ref<GameObject> Player;
  Ref<GameObject> Generator;  // the point the player faces while working
  // The networked level's shared progress (found below the generators when not set).
  Ref<::outpost::Settings_Generators> Settings_Generators;

  // Networked: the hub's take starts (true) or stops (false) the work for the whole room.
  void activegenerator(bool status);
  void statusgen(bool status);
  // Networked: the percentage of a device where the station is worked.
  void UpdateGenerator(float status2);

  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

 private:
  void updateOnline();
  bool worksHere() const;
  void facePlayer();
  ::outpost::Settings_Generators& holder();
  void finishWork();
  ::outpost::UIControl& hub() const;
  void showPercent();
  void restored();
  void hum(bool on);
};

}  // namespace outpost
