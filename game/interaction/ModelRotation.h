#pragma once
// ModelRotation: the item's 3D model in the full view. A finger that comes down on it (a
// collider tagged "ItemModel" on layer 5, under the main camera's ray) turns it about its own
// axes as it moves; when the finger lifts the model returns to the rotation it had.
#include "engine/core/Core.h"

namespace outpost {

class ModelRotation : public Behaviour {
  OUTPOST_COMPONENT(ModelRotation, Behaviour)
 public:
  float horizontalSpeed = 2;
  float verticalSpeed = 2;
  bool mayRotate = false;
  Quat startQuaternion{};

  void Update() override;
};

}  // namespace outpost
