/*
 * Works out how many pixels one canvas unit takes and which canvas an object belongs to. The scale
 * comes from an enabled CanvasScaler on the same object, fed with the world's screen size, and the
 * layer's size follows from it. Neither is cached here, so both follow the screen size at each
 * call. Enabling or disabling a canvas adds it to or removes it from the UISystem, if the world
 * has one.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/present/Camera.h"
#include "engine/ui/UISystem.h"

namespace outpost {

void Canvas::reflect(TypeBuilder<Canvas>& b) {
  b.field("sortingOrder", &Canvas::sortingOrder)
      .field("fullScreen", &Canvas::fullScreen)
      .field("worldCamera", &Canvas::worldCamera)
      .field("planeDistance", &Canvas::planeDistance);
}
void CanvasScaler::reflect(TypeBuilder<CanvasScaler>& b) {
  b.field("referenceResolution", &CanvasScaler::referenceResolution);
  b.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  b.property("screenMatchMode", &CanvasScaler::screenMatchMode, &CanvasScaler::setScreenMatchMode);
}

// scaleFor treats whatever is not Expand or Shrink as MatchWidthOrHeight, so unknown names must be
// stopped here.
void CanvasScaler::setScreenMatchMode(std::string m) {
  if (m != "MatchWidthOrHeight" && m != "Expand" && m != "Shrink")
    throw FieldError("screenMatchMode: expected MatchWidthOrHeight, Expand or Shrink, not '" + m + "'");
  mode_ = std::move(m);
}
void CanvasRaycaster::reflect(TypeBuilder<CanvasRaycaster>&) {}

float CanvasScaler::scaleFor(float w, float h) const {
  // A degenerate screen or reference would give 0, inf or NaN: keep one unit per pixel.
  if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  const float rw = w / referenceResolution.x, rh = h / referenceResolution.y;
  if (mode_ == "Expand") return std::min(rw, rh);
  if (mode_ == "Shrink") return std::max(rw, rh);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // At 1600x600 on an 800x600 reference the ratios are 2 and 1: Expand gives 1, Shrink 2, and a
  // match of 0.5 gives 2^0.5, about 1.41. Blending the logs lets a doubling and a halving cancel
  // out to 1.
  float lw = std::log2(rw), lh = std::log2(rh);
  return std::exp2(lw + (lh - lw) * m);
}

float Canvas::scaleFactor() const {
  auto* s = gameObject().getComponent<CanvasScaler>();
  if (!s || !s->enabled()) return 1.0f;
  return s->scaleFor(static_cast<float>(world().screenWidth()), static_cast<float>(world().screenHeight()));
}

Vec2 Canvas::size() const {
  float s = scaleFactor();
  return {world().screenWidth() / s, world().screenHeight() / s};
}

// The walk goes on to the top instead of stopping at the first hit, so the last canvas found is
// the outermost; null when there is none.
Canvas* Canvas::rootCanvasOf(const GameObject& o) {
  Canvas* found = nullptr;
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* c = p->getComponent<Canvas>()) found = c;
  return found;
}

Canvas* Canvas::nearestCanvasOf(const GameObject& o) { return o.getComponentInParent<Canvas>(); }

bool Canvas::isRoot() const { return rootCanvasOf(gameObject()) == this; }

void Canvas::OnEnable() {
  if (auto* ui = world().system<UISystem>()) ui->addCanvas(this);
}
void Canvas::OnDisable() {
  if (auto* ui = world().system<UISystem>()) ui->removeCanvas(this);
}

}  // namespace outpost
