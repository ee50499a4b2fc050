/*
 * Keeps the view direction as yaw and pitch angles, taken from the current rotation on enabling
 * and changed by pointer movement in each update. The rotation is rebuilt from both with zero
 * roll, so turning never tilts the horizon.
 */
#include "game/helpers/FreeCamera.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/present/Camera.h"

namespace outpost {

namespace {
constexpr float kPitchLimit = 89;
constexpr float kOnTop = 1000;  // drawn after every scene camera
}  // namespace

void FreeCamera::reflect(TypeBuilder<FreeCamera>& b) {
  b.field("moveSpeed", &FreeCamera::moveSpeed).field("lookSpeed", &FreeCamera::lookSpeed);
}

void FreeCamera::OnEnable() {
  Camera* own = getComponent<Camera>();
  // Start from the view the player sees now.
  Camera* top = nullptr;
  for (Camera* c : Camera::allCameras(world()))
    if (c != own) top = c;
  if (top) transform().setPositionAndRotation(top->transform().position(), top->transform().rotation());
  const Vec3 e = transform().eulerAngles();
  yaw_ = e.y;
  // Euler angles may read 0 to 360, but the clamp in Update needs a signed pitch: 350 becomes -10.
  pitch_ = e.x > 180 ? e.x - 360 : e.x;
  // The first update then sees no movement, so pointer travel while disabled cannot jerk the view.
  havePointer_ = false;
  if (own) {
    own->depth = kOnTop;
    own->setEnabled(true);
  }
}

void FreeCamera::OnDisable() {
  if (Camera* own = getComponent<Camera>()) own->setEnabled(false);
}

void FreeCamera::Update() {
  auto* input = world().system<InputSystem>();
  if (!input) return;
  const Vec2 p = input->mousePosition();
  const Vec2 d = havePointer_ ? p - lastPointer_ : Vec2{};
  // Stored even while no button is held, so pressing the right button starts from a zero step.
  lastPointer_ = p;
  havePointer_ = true;
  const bool left = input->mouseButton(1), right = input->mouseButton(3);
  if (right) {
    yaw_ += d.x * lookSpeed;
    pitch_ = std::clamp(pitch_ - d.y * lookSpeed, -kPitchLimit, kPitchLimit);  // pointer up looks up
    transform().setRotation(Quat::euler({pitch_, yaw_, 0}));
  }
  const float dir = left && right ? -1.0f : left ? 1.0f : 0.0f;
  if (dir != 0) transform().setPosition(transform().position() + transform().forward() * (dir * moveSpeed * world().unscaledDeltaTime()));
}

}  // namespace outpost
