/*
 * Turns an item's model with the first touch on the screen. A touch that begins on the model
 * stores its rotation and sets mayRotate, which later frames need before they turn it or put the
 * stored rotation back.
 */
#include "game/interaction/ModelRotation.h"

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/present/Camera.h"

namespace outpost {

namespace {
constexpr float kReach = 100;
constexpr int kModelMask = 1 << 5;
}  // namespace

void ModelRotation::reflect(TypeBuilder<ModelRotation>& b) {
  b.field("horizontalSpeed", &ModelRotation::horizontalSpeed)
      .field("verticalSpeed", &ModelRotation::verticalSpeed)
      .field("mayRotate", &ModelRotation::mayRotate)
      .field("startQuaternion", &ModelRotation::startQuaternion);
}

void ModelRotation::Update() {
  const auto& touches = world().require<InputSystem>().touches();
  if (touches.empty()) return;
  const Touch& t = touches.front();
  if (t.phase == TouchPhase::Began) {
    if (Camera* cam = Camera::main(world())) {
      Ray ray = cam->screenPointToRay(t.position);
      RaycastHit hit;
      // The mask is 1 << 5, so colliders on other layers neither count as hits nor block the ray,
      // and reach ends at 100 units.
      if (physics(world()).raycast(ray.origin, ray.direction, hit, kReach, kModelMask) &&
          hit.gameObject()->compareTag("ItemModel")) {
        mayRotate = true;
        startQuaternion = transform().rotation();
      }
    }
  }
  if (!mayRotate) return;
  if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
    // Sideways movement turns about y and vertical movement about x: with speed 2, a finger moving
    // 3 to the right gives -6 about y.
    transform().rotate({-verticalSpeed * t.deltaPosition.y, -horizontalSpeed * t.deltaPosition.x, 0});
  } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
    mayRotate = false;
    transform().setRotation(startQuaternion);
  }
}

}  // namespace outpost
