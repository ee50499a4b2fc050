#pragma once
// MoveJoystick: a self-contained on-screen stick on a UI image. Pointer-down and drag turn
// the finger's place in the background into a direction (x, 0, z) of length at most 1 and
// move the handle (the first child) with it; pointer-up centres both.
#include "engine/core/Core.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace outpost {

class MoveJoystick : public Behaviour, public PointerHandler {
  OUTPOST_COMPONENT(MoveJoystick, Behaviour)
 public:
  Ref<Image> bgJoystickImg;
  Ref<Image> joystickImg;

  Vec3 InputDirection() const { return inputDirection_; }
  void InputDirection(Vec3 v) { inputDirection_ = v; }

  void Start() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

 private:
  Vec3 inputDirection_{};
};

}  // namespace outpost
