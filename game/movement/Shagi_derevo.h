#pragma once
// Shagi_derevo: a trigger volume at an end of the special stretch. When the object named
// "Player" walks in it switches his step sounds and whom the squad follows: on the stretch
// (`derevo` false) the three mates go to `TargetAIFriends` and the formation follower stops;
// back on ordinary ground (`derevo` true) they follow the player again.
#include "engine/core/Core.h"

namespace outpost {

class Shagi_derevo : public Behaviour {
  OUTPOST_COMPONENT(Shagi_derevo, Behaviour)
 public:
  bool derevo = false;
  Ref<GameObject> John, Mike, Doni;
  Ref<GameObject> TargetAIFriends;
  Ref<GameObject> Player;

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace outpost
