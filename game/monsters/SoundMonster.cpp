#include "game/monsters/SoundMonster.h"

#include <algorithm>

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
  inside_.emplace_back(&other);
  emptiedByRemoval_ = false;
  int& level = main().see;
  if (level != variant) return;
  auto& sound = componentOn<AudioSource>(TriggerMain, "TriggerMain");
  level = variant + 1;
  if (variant == 0) sound.Play();
  sound.setVolume(maxvolume);
}

void SoundMonster::OnTriggerExit(Collider& other) {
  if (variant < 0 || variant > 2 || !other.gameObject().compareTag("monster")) return;
  if (auto it = std::find_if(inside_.begin(), inside_.end(), [&](const Ref<Collider>& c) { return c.get() == &other; });
      it != inside_.end())
    inside_.erase(it);
  leave();
}

bool SoundMonster::leave() {
  int& level = main().see;
  if (level != variant + 1) return false;
  auto& sound = componentOn<AudioSource>(TriggerMain, "TriggerMain");
  level = variant;
  if (variant == 0) sound.Stop();
  sound.setVolume(minvolume);
  return true;
}

void SoundMonster::Update() {
  if (variant < 0 || variant > 2) return;
  const size_t before = inside_.size();
  std::erase_if(inside_, [](const Ref<Collider>& c) { return !c || !c->isActiveAndEnabled(); });
  if (inside_.size() != before && inside_.empty()) emptiedByRemoval_ = true;
  if (!emptiedByRemoval_) return;
  // The outer zones run before the inner ones each frame: wait until the level has come down
  // to this zone's, and give up once it is below it.
  if (leave() || main().see <= variant) emptiedByRemoval_ = false;
}

}  // namespace outpost
