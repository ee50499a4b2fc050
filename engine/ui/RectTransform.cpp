/*
 * Computes where UI elements lie on screen by passing a Layout from parent to child, starting at a
 * canvas that covers the screen. On the way down, sync() reconciles each RectTransform with its
 * Transform, so even const readers such as screenRect() may move Transforms.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"

namespace outpost {

void RectTransform::reflect(TypeBuilder<RectTransform>& b) {
  b.field("anchorMin", &RectTransform::anchorMin);
  b.field("anchorMax", &RectTransform::anchorMax);
  b.field("pivot", &RectTransform::pivot);
  b.property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition);
  b.field("sizeDelta", &RectTransform::sizeDelta);
}

static Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// The result is relative to the parent's pivot. With an 800x600 parent pivoted at its centre and
// both anchors at (1, 1), it is (-400, -300) + (800, 600) = (400, 300).
Vec2 RectTransform::anchorOffset(Vec2 parentSize, Vec2 parentPivot) const {
  Vec2 parentMin = -mul(parentPivot, parentSize);
  Vec2 a = anchorMin + mul(anchorMax - anchorMin, pivot);
  return parentMin + mul(parentSize, a);
}

// A local position that differs from the last one applied was written from outside and wins. With
// an offset of (400, 300), a Transform moved to (410, 300) gives an anchoredPosition of (10, 0).
// Until something has been applied, the stored anchoredPosition wins instead.
void RectTransform::sync(Vec2 parentSize, Vec2 parentPivot) const {
  Vec2 offset = anchorOffset(parentSize, parentPivot);
  Vec3 lp = transform().localPosition();
  Vec2 cur{lp.x, lp.y};
  if (applied_ && cur != lastApplied_) anchoredPosition_ = cur - offset;  // game code moved the Transform
  Vec2 target = anchoredPosition_ + offset;
  if (cur != target) transform().setLocalPosition({target.x, target.y, lp.z});
  lastApplied_ = target;
  applied_ = true;
}

namespace {
RectTransform::Layout screenLayout(const Canvas& c) {
  RectTransform::Layout l;
  const float s = c.scaleFactor();
  l.valid = true;
  l.scale = {s, s};
  l.size = c.size();
  l.pivotScreen = {c.world().screenWidth() * 0.5f, c.world().screenHeight() * 0.5f};
  return l;
}
}  // namespace

RectTransform::Layout RectTransform::layoutOf(const GameObject& o) {
  if (auto* c = o.getComponent<Canvas>(); c && c->coversScreen()) return screenLayout(*c);
  if (!o.parent()) return {};
  return layoutChild(o, layoutOf(*o.parent()));
}

RectTransform::Layout RectTransform::layoutChild(const GameObject& o, const Layout& p) {
  Layout l;
  if (!p.valid) return l;
  if (auto* c = o.getComponent<Canvas>(); c && c->fullScreen) return screenLayout(*c);
  const Transform& t = o.transform();
  l.valid = true;
  if (auto* rt = o.getComponent<RectTransform>()) {
    rt->sync(p.size, p.pivot);
    l.size = mul(p.size, rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
    l.pivot = rt->pivot;
  } else {
    l.size = p.size;
    l.pivot = p.pivot;
  }
  // Read after sync(), which may just have rewritten the local position.
  Vec3 lp = t.localPosition(), ls = t.localScale();
  l.pivotScreen = p.pivotScreen + mul(p.scale, {lp.x, lp.y});
  l.scale = mul(p.scale, {ls.x, ls.y});
  return l;
}

Vec2 RectTransform::anchoredPosition() const {
  if (gameObject().parent()) {
    Layout p = layoutOf(*gameObject().parent());
    if (p.valid) sync(p.size, p.pivot);
  }
  return anchoredPosition_;
}

void RectTransform::setAnchoredPosition(Vec2 v) {
  anchoredPosition_ = v;
  applied_ = false;  // the value set wins over the Transform at the next layout
  if (gameObject().parent()) {
    Layout p = layoutOf(*gameObject().parent());
    if (p.valid) sync(p.size, p.pivot);
  }
}

Rect RectTransform::screenRect() const {
  Layout l = layoutOf(gameObject());
  if (!l.valid) {
    Vec3 p = transform().position();
    return {p.x, p.y, 0, 0};
  }
  return l.screenRect();
}

Vec2 RectTransform::rectSize() const {
  Layout l = layoutOf(gameObject());
  return l.valid ? l.size : sizeDelta;
}

// With a parent 800 wide and anchors from 0 to 1, a size of 700 stores a sizeDelta of -100.
// Without a valid parent layout, the size is stored as it is.
void RectTransform::setSizeWithCurrentAnchors(Vec2 size) {
  Layout p = gameObject().parent() ? layoutOf(*gameObject().parent()) : Layout{};
  sizeDelta = p.valid ? size - mul(p.size, anchorMax - anchorMin) : size;
}

bool RectTransform::screenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Camera*,
                                                       Vec2& localPoint) {
  Layout l = layoutOf(rect.gameObject());
  // A zero scale has no inverse, so the division below needs this test.
  if (!l.valid || l.scale.x == 0 || l.scale.y == 0) return false;
  localPoint = {(screenPoint.x - l.pivotScreen.x) / l.scale.x, (screenPoint.y - l.pivotScreen.y) / l.scale.y};
  return true;
}

}  // namespace outpost
