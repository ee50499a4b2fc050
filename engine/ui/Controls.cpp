/*
 * Holds the state of the UI controls and announces its changes. An event goes through fireAll,
 * which runs the scene's bindings first and the code's listeners second. Slider and Dropdown store
 * values raw until Awake, then clamp them and fire only on a real change. ScrollRect works on
 * screen rectangles in pixels and converts back to layout units when it moves its content.
 */
#include "engine/ui/Controls.h"

#include <algorithm>

#include "engine/core/World.h"

namespace outpost {

void Selectable::reflect(TypeBuilder<Selectable>& b) { b.field("interactable", &Selectable::interactable); }

void Button::reflect(TypeBuilder<Button>& b) {
  b.field("onClick", &Button::onClick);
  b.field("onPress", &Button::onPress);
  b.field("onRelease", &Button::onRelease);
}

template <class... A>
static void fireAll(Component& c, const char* event, const std::vector<Binding>& bindings, const Json* value,
                    const Listeners<A...>& listeners, A... a) {
  // A binding may destroy the control, and its listeners with it; the Ref shows that before either
  // is touched again.
  Ref<Component> self(&c);
  fireBindings(c, event, bindings, value);
  if (!self) return;
  // One guard covers the whole list, so a listener that throws also skips those after it.
  c.world().guarded(&c, event, [&] { listeners.invoke(a...); });
}

void Button::firePress() { fireAll(*this, "onPress", onPress, nullptr, pressed); }
void Button::fireRelease() { fireAll(*this, "onRelease", onRelease, nullptr, released); }
void Button::fireClick() { fireAll(*this, "onClick", onClick, nullptr, clicked); }

void Slider::reflect(TypeBuilder<Slider>& b) {
  b.property("value", &Slider::value, &Slider::setValue);
  b.field("minValue", &Slider::minValue);
  b.field("maxValue", &Slider::maxValue);
  b.field("onValueChanged", &Slider::onValueChanged);
  b.field("fillColor", &Slider::fillColor);
}

// std::clamp needs its bounds in order, so reversed limits are swapped: a minimum of 10 and a
// maximum of 0 allow 0 to 10.
float Slider::clamp(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  return std::clamp(v, lo, hi);
}

// Values set earlier may have come before their limits, so they are clamped only now, without
// firing an event.
void Slider::Awake() {
  value_ = clamp(value_);
  live_ = true;
}

void Slider::setValueWithoutNotify(float v) { value_ = live_ ? clamp(v) : v; }

void Slider::setValue(float v) {
  if (!live_) {
    value_ = v;
    return;
  }
  float nv = clamp(v);
  // Compared after clamping, so pushing further past a limit stays silent. It also ends the
  // recursion when a handler sets the same value again.
  if (nv == value_) return;
  // Stored before firing, so handlers that read the slider see the new value.
  value_ = nv;
  Json j = nv;
  fireAll(*this, "onValueChanged", onValueChanged, &j, valueChanged, nv);
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Reversed ones work: from 10 to 0, a value of 2.5 gives -7.5
  // / -10 = 0.75.
  if (maxValue == minValue) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setFromScreen(Vec2 p) {
  auto* rt = getComponent<RectTransform>();
  if (!rt) return;
  Rect r = rt->screenRect();
  if (r.width <= 0) return;
  // With the rect at x 100 and 200 wide, a touch at 150 gives 0.25; touches beyond the ends stick
  // to 0 or 1.
  float t = std::clamp((p.x - r.x) / r.width, 0.0f, 1.0f);
  setValue(minValue + (maxValue - minValue) * t);
}

void InputField::reflect(TypeBuilder<InputField>& b) {
  b.field("text", &InputField::text);
  b.field("onEndEdit", &InputField::onEndEdit);
  b.op("EndEdit", &InputField::EndEdit);
}

void InputField::EndEdit() {
  Json j = text;
  // Listeners get a reference to this copy, so one that edits the text does not change what the
  // next one receives.
  const std::string copy = text;
  fireAll<const std::string&>(*this, "onEndEdit", onEndEdit, &j, endEdited, copy);
}

void Dropdown::reflect(TypeBuilder<Dropdown>& b) {
  b.field("options", &Dropdown::options);
  b.property("value", &Dropdown::value, &Dropdown::setValue);
  b.field("onValueChanged", &Dropdown::onValueChanged);
}

// An empty list has to be handled apart: its upper bound would be -1, below the lower one. With
// three options, 7 becomes 2.
int Dropdown::clamp(int v) const { return options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1); }

void Dropdown::Awake() {
  value_ = clamp(value_);
  live_ = true;
}

void Dropdown::setValue(int v) {
  if (!live_) {
    value_ = v;
    return;
  }
  int nv = clamp(v);
  if (nv == value_) return;
  value_ = nv;
  Json j = nv;
  fireAll(*this, "onValueChanged", onValueChanged, &j, valueChanged, nv);
}

void ScrollRect::reflect(TypeBuilder<ScrollRect>& b) {
  b.field("content", &ScrollRect::content);
  b.field("verticalScrollbar", &ScrollRect::verticalScrollbar);
  b.field("autoHideScrollbar", &ScrollRect::autoHideScrollbar);
}

bool ScrollRect::contentTallerThanView() const {
  auto* view = getComponent<RectTransform>();
  RectTransform* c = content.get();
  if (!view || !c) return false;
  // Half a pixel of slack: layout arithmetic must not flicker the bar.
  return c->screenRect().height > view->screenRect().height + 0.5f;
}

void ScrollRect::scrollBy(float dy) {
  auto* view = getComponent<RectTransform>();
  RectTransform* c = content.get();
  if (!view || !c || !c->gameObject().parent()) return;
  auto parent = RectTransform::layoutOf(*c->gameObject().parent());
  if (!parent.valid || parent.scale.y == 0) return;
  Rect v = view->screenRect(), r = c->screenRect();
  // The content's top edge may lie between the view's top and the overflow above it. With a view
  // 100 high, its top at 100, and content 250 high, that is 100 to 250, so a request for 300 stops
  // at 250. Shorter content has no overflow and stays pinned to the view's top.
  float top = r.yMax() + dy;
  float overflow = std::max(0.0f, r.height - v.height);
  float wanted = std::clamp(top, v.yMax(), v.yMax() + overflow);
  Vec2 a = c->anchoredPosition();
  // The move is in pixels but the anchored position is in the parent's units: 150 pixels under a
  // scale of 2 add 75.
  c->setAnchoredPosition({a.x, a.y + (wanted - r.yMax()) / parent.scale.y});
}

void ScrollRect::updateScrollbar() {
  if (!autoHideScrollbar) return;
  GameObject* bar = verticalScrollbar.get();
  if (!bar) return;
  bool show = contentTallerThanView();
  // The flag is set only when it differs, so repeated updates do not switch the bar again.
  if (bar->activeSelf() != show) bar->setActive(show);
}

}  // namespace outpost
