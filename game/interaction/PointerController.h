#pragma once
// PointerController: on the player. Each frame a ray from the centre of the main camera finds
// what the player looks at (layer 8 only). An active object under it shows its name label and
// the action button; the button (TakeOrActiveObject) takes a takeable object into the
// inventory or uses the needed item on an active object. Labels and the button go only when
// the ray hits nothing at all.
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/present/Ray.h"

namespace outpost {

class Camera;
class InventoryControl;

class PointerController : public Behaviour {
  OUTPOST_COMPONENT(PointerController, Behaviour)
 public:
  float distance = 0;
  float activeDistance = 0;
  Ref<InventoryControl> inventoryControl;
  Ref<Camera> playerCamera;
  Ray ray;
  RaycastHit hit;
  Ref<GameObject> hitObject;
  Ref<GameObject> labelObject;
  Ref<GameObject> labelObject_0;
  bool mayActiveObject = false;
  Ref<GameObject> actionBtn;

  void Start() override;
  void Update() override;
  void TakeOrActiveObject();

 private:
  // A label set and then destroyed with its object still has the button to hide.
  bool labelShown_ = false, label0Shown_ = false;
};

}  // namespace outpost
