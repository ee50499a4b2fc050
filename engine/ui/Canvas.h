#pragma once
// One UI layer drawn over the screen. Three parts, each switched off on its own:
// - Canvas: drawing (a disabled canvas is neither drawn nor touched: what cannot be seen
//   cannot be pressed);
// - CanvasScaler: scaling (disabled: one canvas unit is one pixel);
// - CanvasRaycaster: pointer events (disabled or absent: the layer is drawn but ignores touches).
// All three sit on the canvas's object. A canvas below another canvas lays out as an element
// of the outer one; its sortingOrder still orders what is below it. With `fullScreen` set it
// instead covers the whole screen on its own scale (its own CanvasScaler, else one unit a
// pixel), origin at the screen centre, while it is still drawn, touched and switched off with
// the outer canvas: a layer in pixels inside a scaled UI (the on-screen sticks, placed under
// the finger at screen pixels from the centre).
//
// The layer covers the whole screen: its rect is the screen divided by the scale factor, its
// origin the screen centre. A canvas at the scene root keeps its Transform at the screen
// centre with the scale factor as its scale, so world positions of UI elements are pixels.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Rect.h"

namespace outpost {

class Camera;

// A root canvas with a worldCamera stands planeDistance in front of that camera, facing
// along it and scaled so that it covers the camera's view exactly: the UI is drawn and
// touched as on any canvas, and 3D objects below it (with world positions in front of the
// camera) line up with the rectangles they belong to and are hit by that camera's rays.
class Canvas : public Behaviour {
  OUTPOST_COMPONENT(Canvas, Behaviour)
 public:
  int sortingOrder = 0;
  bool fullScreen = false;
  Ref<Camera> worldCamera;
  float planeDistance = 100;

  // Canvas units per pixel inverse: screen pixels = canvas units * scaleFactor().
  float scaleFactor() const;
  // The layer's size in canvas units.
  Vec2 size() const;
  // The outermost canvas above (or at) `o`, and the nearest one.
  static Canvas* rootCanvasOf(const GameObject& o);
  static Canvas* nearestCanvasOf(const GameObject& o);
  bool isRoot() const;
  // A root canvas, or a nested one with `fullScreen`: its rect is the screen's.
  bool coversScreen() const { return fullScreen || isRoot(); }

  void OnEnable() override;
  void OnDisable() override;
};

class CanvasScaler : public Behaviour {
  OUTPOST_COMPONENT(CanvasScaler, Behaviour)
 public:
  Vec2 referenceResolution{800, 600};
  // 0: match the width, 1: match the height, between: interpolated in log space.
  float matchWidthOrHeight = 0;

  // "MatchWidthOrHeight" (by matchWidthOrHeight), "Expand" (the smaller of the width and
  // height ratios: the whole reference fits on the screen, so a square reference scales by
  // the screen's short side, the same in both orientations of a phone) or "Shrink" (the
  // larger). Anything else throws FieldError.
  std::string screenMatchMode() const { return mode_; }
  void setScreenMatchMode(std::string m);

  float scaleFor(float screenW, float screenH) const;

 private:
  std::string mode_ = "MatchWidthOrHeight";
};

class CanvasRaycaster : public Behaviour {
  OUTPOST_COMPONENT(CanvasRaycaster, Behaviour)
};

}  // namespace outpost
