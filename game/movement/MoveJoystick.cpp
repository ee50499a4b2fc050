/*
 * Maps a pointer position to a direction and a handle offset in OnDrag, which a press shares and a
 * release undoes; Start must have found both images first.
 */
#include "game/movement/MoveJoystick.h"

#include "game/movement/TouchStick.h"

namespace outpost {

void MoveJoystick::reflect(TypeBuilder<MoveJoystick>& b) {
  b.field("bgJoystickImg", &MoveJoystick::bgJoystickImg).field("joystickImg", &MoveJoystick::joystickImg);
  b.property<Vec3>("InputDirection", &MoveJoystick::InputDirection, &MoveJoystick::InputDirection);
}

void MoveJoystick::Start() {
  bgJoystickImg = getComponent<Image>();
  joystickImg = transform().getChild(0)->gameObject().getComponent<Image>();
  inputDirection_ = {0, 0, 0};
}

void MoveJoystick::OnPointerDown(const PointerEvent& e) { OnDrag(e); }

void MoveJoystick::OnDrag(const PointerEvent& e) {
  auto* rect = bgJoystickImg->gameObject().getComponent<RectTransform>();
  Vec2 p;
  if (!rect || !RectTransform::screenPointToLocalPointInRectangle(*rect, e.position, e.pressEventCamera, p)) return;
  const Vec2 wh = rect->rectSize();
  const Vec2 pivot = rect->pivot;
  // The local point counts from the pivot. On a 200-wide background with pivot 1, x runs -200..0,
  // doubles to -2..0 and shifts to -1..1; with pivot 0 it runs 0..200 and shifts down instead.
  Vec3 dir{stick::ratio(p.x, wh.x) * 2 + (pivot.x == 1 ? 1.0f : -1.0f), 0,
           stick::ratio(p.y, wh.y) * 2 + (pivot.y == 1 ? 1.0f : -1.0f)};
  // A corner, (1, 0, 1), shrinks to about (0.71, 0, 0.71); shorter deflections keep their length.
  if (dir.magnitude() > 1) dir = dir.normalized();
  inputDirection_ = dir;
  stick::setAnchored(joystickImg->gameObject(), {dir.x * wh.x / 3, dir.z * wh.y / 3});
}

void MoveJoystick::OnPointerUp(const PointerEvent&) {
  inputDirection_ = {0, 0, 0};
  stick::setAnchored(joystickImg->gameObject(), {0, 0});
}

}  // namespace outpost
