#pragma once
// Pointer events for behaviours on UI elements (on-screen joysticks and the like). A
// behaviour inherits PointerHandler alongside Behaviour; the UI system finds it on the
// element that a finger presses (or on the nearest ancestor that takes pointer events).
// Down, then Drag each frame the finger moved, then Up: a press always gets its Up, also
// when the element was hidden or disabled while held (then at the next UI frame).
#include "engine/math/Math.h"

namespace outpost {

class Camera;

struct PointerEvent {
  Vec2 position;  // screen pixels
  Vec2 delta;     // since the last event of this press
  Vec2 pressPosition;
  int fingerId = 0;  // the console's and other synthetic presses use -1
  // The camera of the press; none for screen-space canvases.
  const Camera* pressEventCamera = nullptr;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
};

}  // namespace outpost
