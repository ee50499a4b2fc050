#include "game/monsters/SoundMonster.h"

#include "engine/physics/Collider.h"
#include "engine/present/AudioSource.h"
#include "game/player/Lookup.h"

namespace outpost {

void SoundMonster::reflect(TypeBuilder<SoundMonster>& b) {
  b.field("variant", &SoundMonster::variant)
      .field("maxvolume", &SoundMonster::maxvolume)
      .field("minvolume", &SoundMonster::minvolume)
      .field("TriggerMain", &SoundMonster::TriggerMain)
      .field("see", &SoundMonster::see);
}

SoundMonster& SoundMonster::main() const { return componentOn<SoundMonster>(TriggerMain, "TriggerMain"); }

// A zone raises the level only from the level just below its own, so the level climbs one
// zone at a time however many monsters come in.
void SoundMonster::OnTriggerEnter(Collider& other) {
  if (variant < 0 || variant > 2 || !other.gameObject().compareTag("monster")) return;
  int& level = main().see;
  if (level != variant) return;
  auto& sound = componentOn<AudioSource>(TriggerMain, "TriggerMain");
  level = variant + 1;
  if (variant == 0) sound.Play();
  sound.setVolume(maxvolume);
}

void SoundMonster::OnTriggerExit(Collider& other) {
  if (variant < 0 || variant > 2 || !other.gameObject().compareTag("monster")) return;
  int& level = main().see;
  if (level != variant + 1) return;
  auto& sound = componentOn<AudioSource>(TriggerMain, "TriggerMain");
  level = variant;
  if (variant == 0) sound.Stop();
  sound.setVolume(minvolume);
}

}  // namespace outpost
