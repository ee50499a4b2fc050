#pragma once
// shagi: the player's footsteps. While he walks on the ground faster than 1 unit a second it
// plays a random step sound and waits `Speed` seconds, whatever his speed, so running sounds
// no faster than walking. On the special stretch (`derevo`, set by its end volumes) the steps
// come from `MostWater` instead of `Shagi`.
#include "engine/core/Core.h"

namespace outpost {

class AudioSource;
class CharacterController;

class shagi : public Behaviour {
  OUTPOST_COMPONENT(shagi, Behaviour)
 public:
  Ref<CharacterController> controller;
  List<AudioClipRef> Shagi;
  List<AudioClipRef> MostWater;
  float Speed = 0.5f;
  Ref<AudioSource> fonMusic;
  bool derevo = false;

  void Start() override;

  static constexpr float kStepAbove = 1;

 private:
  Coroutine steps();
};

}  // namespace outpost
