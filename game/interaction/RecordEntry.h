#pragma once
// RecordEntry: a trigger volume (box collider) that adds a journal record when the player
// walks in, shows the notice for 5 seconds with a sound, then removes itself.
#include <string>

#include "engine/core/Core.h"
#include "game/interaction/RecordTypes.h"

namespace outpost {

class AudioSource;
class Text;

class RecordEntry : public Behaviour {
  OUTPOST_COMPONENT(RecordEntry, Behaviour)
 public:
  RecordTypes::RecordType recordType = RecordTypes::RecordType::Door_panel_train;
  Ref<GameObject> registryPage;
  AudioClipRef book;
  Ref<AudioSource> fonMusic;
  Ref<GameObject> text_book;
  Ref<Text> text;
  float timer = 0;
  bool timer_acrive = false;

  void OnTriggerEnter(Collider& other) override;
  void Update() override;
};

}  // namespace outpost
