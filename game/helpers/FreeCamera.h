#pragma once
// FreeCamera: a camera for looking around a scene, steered with the mouse buttons: hold the
// right button and move the pointer to turn, hold the left button to fly forward, both to
// fly back. A debug aid, off in play: enabling it (F2 in the window, or `set <path>
// FreeCamera.enabled true` from the console) takes over from the camera that draws last and
// shows its own; disabling hands the view back. It counts unscaled time, so it also looks
// around a paused scene.
#include "engine/core/Core.h"

namespace outpost {

class Camera;

class FreeCamera : public Behaviour {
  OUTPOST_COMPONENT(FreeCamera, Behaviour)
 public:
  float moveSpeed = 12;     // metres a second
  float lookSpeed = 0.25f;  // degrees per pixel of pointer movement

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float yaw_ = 0, pitch_ = 0;
  Vec2 lastPointer_{};
  bool havePointer_ = false;
};

}  // namespace outpost
