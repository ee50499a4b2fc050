#pragma once
// PlayerCameraController: keeps its object (the camera rig) at a fixed offset from a target,
// orbits it by the "Mouse X"/"Mouse Y" axes, pulls in front of obstacles between it and the
// target and drifts back out afterwards, and hides the player's own model when it comes too
// close. It runs in LateUpdate, once every Update has moved the target. The orbit state
// survives a disable: enabled again, the camera resumes from the offset it last had. While it
// is disabled (the hub's aiming view) the camera stands in its starting direction and turn from
// the target, at the distance it had, so no orbit tilt is left on the view through the sights.
#include "engine/core/Core.h"

namespace outpost {

class Camera;

class PlayerCameraController : public Behaviour {
  OUTPOST_COMPONENT(PlayerCameraController, Behaviour)
 public:
  Ref<Camera> cam;
  Ref<Transform> target;
  float speedX = 360;
  float speedy = 240;
  float limitY = 40;
  float hideDistance = 2;
  int obstacles = 0;
  int noPlayer = 0;
  float _maxDistance = 0;
  Vec3 _localPosition{};
  float _currentYRotation = 0;
  int _camOrigin = -1;

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;

  // How far the camera backs out each frame once nothing blocks it, and how close behind it
  // something must be to stop it.
  static constexpr float kBackOutStep = 0.05f;
  static constexpr float kBackOutProbe = 0.1f;

 private:
  Vec3 _position() const;
  void _position(Vec3 p);
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void orbit();
  void avoidObstacles();

  bool started_ = false;
  Vec3 startOffset_{};  // the camera's position and rotation at Start, in the target's space
  Quat startTurn_{};
};

}  // namespace outpost
