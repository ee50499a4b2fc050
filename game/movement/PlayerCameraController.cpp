/*
 * Rebuilds the camera's place each late frame from an offset stored in the target's space, then
 * turns it, corrects it for walls and stores the result as the next frame's offset. Start measures
 * that offset and the greatest distance, so both depend on where the rig stands in the scene.
 * Orbit turns and wall corrections therefore add up from frame to frame through _localPosition.
 */
#include "game/movement/PlayerCameraController.h"

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/present/Camera.h"

namespace outpost {

void PlayerCameraController::reflect(TypeBuilder<PlayerCameraController>& b) {
  b.field("cam", &PlayerCameraController::cam)
      .field("target", &PlayerCameraController::target)
      .field("speedX", &PlayerCameraController::speedX)
      .field("speedy", &PlayerCameraController::speedy)
      .field("limitY", &PlayerCameraController::limitY)
      .field("hideDistance", &PlayerCameraController::hideDistance)
      .field("obstacles", &PlayerCameraController::obstacles)
      .field("noPlayer", &PlayerCameraController::noPlayer)
      .field("_maxDistance", &PlayerCameraController::_maxDistance)
      .field("_localPosition", &PlayerCameraController::_localPosition)
      .field("_currentYRotation", &PlayerCameraController::_currentYRotation)
      .field("_camOrigin", &PlayerCameraController::_camOrigin);
}

Vec3 PlayerCameraController::_position() const { return transform().position(); }
void PlayerCameraController::_position(Vec3 p) { transform().setPosition(p); }

void PlayerCameraController::Start() {
  _localPosition = target->inverseTransformPoint(_position());
  _maxDistance = Vec3::distance(_position(), target->position());
  _camOrigin = cam->cullingMask;
  startOffset_ = _localPosition;
  startTurn_ = target->rotation().inverse() * transform().rotation();
  // Until this is set there is no starting offset or turn, and OnDisable must leave the camera
  // alone.
  started_ = true;
}

void PlayerCameraController::OnDisable() {
  // A target already gone (the scene unloading) leaves nothing to line up with.
  if (!started_ || !target) return;
  // Back along the starting direction, at the distance it has now (a wall may have pulled it in).
  const float d = Vec3::distance(_position(), target->position());
  // An offset of almost no length has no direction to normalize, so it is used as it is.
  const Vec3 along = startOffset_.magnitude() > kEpsilon ? startOffset_.normalized() * d : startOffset_;
  transform().setPositionAndRotation(target->transformPoint(along), target->rotation() * startTurn_);
}

void PlayerCameraController::LateUpdate() {
  _position(target->transformPoint(_localPosition));
  orbit();
  avoidObstacles();
  cam->cullingMask = Vec3::distance(_position(), target->position()) < hideDistance ? noPlayer : _camOrigin;
  // Saved last, so that the orbit and a wall's pull-in carry over; saved earlier, the next frame
  // would undo them.
  _localPosition = target->inverseTransformPoint(_position());
}

void PlayerCameraController::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  // The offset from the point and the object's own rotation take the same turn, so the distance to
  // the point stays as it was.
  Transform& t = transform();
  const Quat q = Quat::angleAxis(degrees, axis);
  t.setPositionAndRotation(point + q * (t.position() - point), q * t.rotation());
}

void PlayerCameraController::orbit() {
  auto& input = world().require<InputSystem>();
  const float dt = world().deltaTime();
  const float x = input.getAxis("Mouse X");
  const float y = input.getAxis("Mouse Y");
  const Vec3 pivot = target->position();
  if (y != 0) {
    // Only the part of the turn that fits the limit is applied: at 38 degrees with a limit of 40,
    // an input of 5 turns the camera by 2. The running angle must match the turns really made, or
    // the limit would drift.
    const float next = std::clamp(_currentYRotation + y * speedy * dt, -limitY, limitY);
    if (next != _currentYRotation) {
      rotateAround(pivot, transform().right(), next - _currentYRotation);
      _currentYRotation = next;
    }
  }
  if (x != 0) rotateAround(pivot, Vec3::up(), x * speedX * dt);
  // The position was restored without a rotation, so the camera is aimed at the target again even
  // when neither axis moved.
  transform().lookAt(pivot);
}

void PlayerCameraController::avoidObstacles() {
  PhysicsSystem& ph = physics(world());
  const Vec3 from = target->position();
  const Vec3 toCamera = _position() - from;
  const float d = toCamera.magnitude();
  RaycastHit hit;
  // A camera standing on the target has no direction to look for walls in.
  if (d > kEpsilon && ph.raycast(from, toCamera / d, hit, _maxDistance, obstacles)) {
    // The ray reaches to _maxDistance, not just to the camera, so the hit may lie farther out: a
    // camera at 3 with a wall at 4 and a maximum of 5 moves straight out to 4.
    _position(hit.point);
    return;
  }
  if (d < _maxDistance) {
    // The probe is longer than the step, so a step cannot cross an obstacle it would have found.
    // The step is per frame, not per second: regaining 1 unit takes 20 frames.
    const Vec3 back = -transform().forward();
    if (ph.raycast(_position(), back, kBackOutProbe, obstacles)) return;
    _position(_position() + back * kBackOutStep);
  }
}

}  // namespace outpost
