#pragma once
// Settings_Generators: the shared generator progress of the networked level, on the child
// "Settings" of the generators object "gerador2". It keeps the room's restored count and the
// countdown, and after the distress call the wait for the helicopter.
//
// The master client drives it: each frame it counts the time down and sends the values to
// every member (update_gen, update_final), and every 5 s it sends the count (update_relay).
// Members only take what arrives and show it; a member who becomes master takes over from
// the values his copy holds. The stations add 120 s and one to the count on every device's
// copy when they are restored (generate::UpdateGenerator); the master's next update_gen
// overwrites every copy with the master's own values.
//
// The progress calls are the master's alone (the room service and every receiver refuse
// them from anybody else); SOS may come from any member, since every device makes the
// distress call when its dialogue gets there.
#include "engine/core/Core.h"
#include "net/NetworkView.h"

namespace outpost {

class UIControl;

class Settings_Generators : public Behaviour, public net::StreamObserver {
  OUTPOST_COMPONENT(Settings_Generators, Behaviour)
 public:
  static constexpr float kRelayPeriod = 5;     // seconds between update_relay calls
  static constexpr float kRestartSeconds = 120;  // a countdown after time ran out
  static constexpr float kPerStationSeconds = 120;

  int ready_generate = 0;
  int generate_time_s = 0;   // the countdown's reset length; sent, not shown
  float gererate_time = 0;   // time left: stations, or the helicopter after SOS
  float generate_sec = 0;    // a seconds counter kept beside it
  bool generate_complete = false;
  bool operation_sos = false;
  List<Ref<GameObject>> Generators;  // the four stations, 1 to 4
  float timer_update_relay = kRelayPeriod;

  void update_relay(int ready_generate2, int generate_time_s2);
  void update_gen(float gererate_time2, float generate_sec2, int ready_generate2);
  void update_final(float gererate_time2, float generate_sec2, int ready_generate2);
  void SOS(bool sos, float time);
  // The mission script's distress call: SOS to every member.
  void operation(bool sos, float time);

  // A station was restored here (its first UpdateGenerator at 100 %).
  void stationRestored();

  // True on the device that drives the holder: the master client, or a device playing the
  // level with no room at all.
  bool drivesHere() const;

  void Update() override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

 private:
  void send(const char* op, const std::vector<Json>& args);
  void resetStations();
};

// The holder of the level: "Settings" below the first object tagged "Generator"; nullptr
// while the generators have not reached this device.
Settings_Generators* findGeneratorProgress(World& w);

}  // namespace outpost
