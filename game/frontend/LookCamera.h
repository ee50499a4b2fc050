#pragma once
// LookCamera: the intro flight on the menu's camera, enabled by the start button. For 20
// seconds it shows the six briefing lines and moves the camera between its two viewpoints
// while the helicopter flies in, always looking at `Model`; then it wakes the player, the
// squad and the spawners, starts the play clock and removes itself with its camera.
// Every bound is strict: at exactly 3, 6, ... seconds the previous line stays for that frame.
#include "engine/core/Core.h"

namespace outpost {

class LookCamera : public Behaviour {
  OUTPOST_COMPONENT(LookCamera, Behaviour)
 public:
  Ref<Transform> Model;
  Ref<GameObject> Player;
  Ref<GameObject> monster, monster_2;
  Ref<GameObject> Language;
  Ref<GameObject> Text_Mission;
  Ref<GameObject> Vertolet;
  Ref<GameObject> skip;
  Ref<GameObject> John, Mike, Doni;
  float time = 0;

  static constexpr float kLength = 20;

  // The skip button: the intro ends in the first frame after `time` passes 20.
  void Skip();

  void Start() override;
  void Update() override;

 private:
  void endIntro();
};

}  // namespace outpost
