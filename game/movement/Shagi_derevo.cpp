/*
 * Sets the step sounds, the formation follower and the mates' goal together from one flag when the
 * player enters. The values are set, not toggled, so entering the same volume twice changes
 * nothing more.
 */
#include "game/movement/Shagi_derevo.h"

#include "engine/physics/Collider.h"
#include "game/movement/shagi.h"
#include "game/player/Lookup.h"
#include "game/squad/AIMain.h"
#include "game/squad/AIPos.h"

namespace outpost {

void Shagi_derevo::reflect(TypeBuilder<Shagi_derevo>& b) {
  b.field("derevo", &Shagi_derevo::derevo)
      .field("John", &Shagi_derevo::John)
      .field("Mike", &Shagi_derevo::Mike)
      .field("Doni", &Shagi_derevo::Doni)
      .field("TargetAIFriends", &Shagi_derevo::TargetAIFriends)
      .field("Player", &Shagi_derevo::Player);
}

void Shagi_derevo::OnTriggerEnter(Collider& other) {
  // By name, not tag: only the player himself switches the stretch.
  if (other.gameObject().name() != "Player") return;
  const bool v = derevo;
  // The step-sound flag is the inverse of this volume's: `derevo` false here sets it true there
  // and disables AIPos.
  componentOn<shagi>(world().find("Player"), "the object Player").derevo = !v;
  componentOn<AIPos>(world().find("AIP"), "the object AIP").setEnabled(v);
  GameObject* follow = v ? Player.get() : TargetAIFriends.get();
  for (Ref<GameObject>* mate : {&John, &Mike, &Doni}) componentOn<AIMain>(*mate, "a squad mate").player = follow;
}

}  // namespace outpost
