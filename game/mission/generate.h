#pragma once
// generate: one generator station. The player walks into its trigger volume and takes it
// (the hub's take button); while it is worked he faces the machine, cannot walk or look, and
// its restoration rises by 3 points a second. At 100 % it is restored and hums, and the hub's
// count of restored stations rises (which starts the hub's countdown). Leaving the volume or
// the cancel button pauses the work; the percentage is kept.
//
// The stations of a level sit at "gerador2/Generate_1/01" .. "gerador2/Generate_4/04" (see
// Stations.h). `online` marks the networked level's stations, whose shared progress comes with
// the network; here they act as the single-player ones do.
#include "engine/core/Core.h"

namespace outpost {

class UIControl;

class generate : public Behaviour {
  OUTPOST_COMPONENT(generate, Behaviour)
 public:
  static constexpr float kRatePerSecond = 3;  // percent

  bool online = false;
  float status = 0;  // percent; may pass 100 by the last frame's step
  int generate_n = 0;    // take code: the hub starts work here
  int generate_out = 0;  // leave code: the hub stops work here
  bool ready = false;    // being worked (set and cleared by the hub)
  bool complite = false; // restored
  Ref<GameObject> UIControl;  // the hub's object
  Ref<GameObject> Player;
  Ref<GameObject> Generator;  // the point the player faces while working
  // The networked level's shared progress; typed when the networked stations come.
  Ref<GameObject> Settings_Generators;

  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  ::outpost::UIControl& hub() const;
  void showPercent();
  void restored();
  void hum(bool on);
};

}  // namespace outpost
