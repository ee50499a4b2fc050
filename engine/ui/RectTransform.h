#pragma once
// The rectangle of a UI element, laid out in its parent's rectangle (the canvas for a top
// element):
//   size             = parent size * (anchorMax - anchorMin) + sizeDelta
//   anchor reference = the point of the parent's rect at lerp(anchorMin, anchorMax, pivot)
//   pivot position   = anchor reference + anchoredPosition
// The object's Transform holds the same place as its local position (relative to the
// parent's pivot, in the parent's units), so game code may move an element either way:
// anchoredPosition is what survives a change of screen size or anchors, and a local position
// written by game code is taken over into anchoredPosition at the next layout.
// Rotation is ignored: UI rectangles stay axis-aligned.
#include "engine/core/Core.h"
#include "engine/ui/Rect.h"

namespace outpost {

class Camera;

class RectTransform : public Component {
  OUTPOST_COMPONENT(RectTransform, Component)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);

  // The rect in screen pixels; an element under no canvas has an empty rect at its position.
  Rect screenRect() const;
  // Width and height in the element's own units (the canvas's, unless scaled below it).
  Vec2 rectSize() const;
  // Sets sizeDelta so that the rect is `size` in its parent as the anchors stand now.
  void setSizeWithCurrentAnchors(Vec2 size);
  // The screen point relative to the element's pivot, in its own units. The camera is the
  // one of the press event; screen-space canvases need none (pass nullptr). False when the
  // element is under no canvas.
  static bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Camera* cam,
                                                 Vec2& localPoint);

  // Layout of any object below a canvas (with or without a RectTransform of its own).
  struct Layout {
    bool valid = false;
    Vec2 pivotScreen;  // the pivot in screen pixels
    Vec2 scale{1, 1};  // screen pixels per own unit
    Vec2 size;         // own units
    Vec2 pivot{0.5f, 0.5f};
    Rect screenRect() const {
      return {pivotScreen.x - size.x * pivot.x * scale.x, pivotScreen.y - size.y * pivot.y * scale.y,
              size.x * scale.x, size.y * scale.y};
    }
  };
  static Layout layoutOf(const GameObject& o);
  // The layout of `o` given its parent's (a walk down the tree lays out each node once).
  static Layout layoutChild(const GameObject& o, const Layout& parent);

 private:
  // Brings the Transform's local position and anchoredPosition into agreement for the
  // parent's current size.
  void sync(Vec2 parentSize, Vec2 parentPivot) const;
  Vec2 anchorOffset(Vec2 parentSize, Vec2 parentPivot) const;

  mutable Vec2 anchoredPosition_{};
  mutable Vec2 lastApplied_{};
  mutable bool applied_ = false;
};

}  // namespace outpost
