#pragma once
// What the on-screen sticks of the player share: the touch record as a reflected value, and
// the geometry of a UI element that may or may not carry a RectTransform.
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace outpost {

// A touch record reads and prints as {"fingerId", "phase", "position", "deltaPosition"}.
template <>
struct FieldTraits<Touch> : PlainCopy<Touch> {
  static const char* typeName() { return "Touch"; }
  static Json toJson(const Touch& t);
  static void fromJson(Touch& t, const Json& j, const LoadContext& ctx);
};

namespace stick {

// Width and height of the element's rectangle in its own units; (0, 0) under no canvas.
Vec2 sizeOf(const GameObject& element);
// Places the element relative to its anchors (its local position when it has no RectTransform).
void setAnchored(GameObject& element, Vec2 position);
// The integer half of a screen extent, as the side tests and the stick placement use it.
inline int half(int pixels) { return pixels / 2; }
// a / b, or 0 when the element has no size: a stick without a rectangle gives no deflection
// instead of an infinite one.
inline float ratio(float a, float b) { return b != 0 ? a / b : 0.0f; }

}  // namespace stick
}  // namespace outpost
