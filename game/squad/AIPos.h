#pragma once
// AIPos: the formation follower "AIP", whose six children are the squad's formation points. It
// runs to the player whenever he is more than 15 units away and otherwise stays where its last
// run ended; while `active` is clear (the squad-order button says hold) it stands.
#include "engine/core/Core.h"

namespace outpost {

class NavMeshAgent;

class AIPos : public Behaviour {
  OUTPOST_COMPONENT(AIPos, Behaviour)
 public:
  Ref<NavMeshAgent> agent;
  Ref<GameObject> player;
  bool active = true;

  void Update() override;

  static constexpr float kFollowBeyond = 15;
  static constexpr float kRunSpeed = 7;
};

}  // namespace outpost
