/*
 * Turns touches and console commands into presses on UI controls, and turns the canvases into a
 * flat list of things to draw. Hit testing and drawing share one walk, collect(), which lists
 * active nodes from back to front; raycast() reads it backwards and controlFor() climbs from the
 * element hit to its control. A press goes through beginPress(), dragPress() and endPress(), with
 * presses_ holding those in progress, focused_ the field being edited and expanded_ the open
 * drop-down. Callbacks may destroy objects or change this state, so objects are reached through
 * Ref while they are being called.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/present/Camera.h"
#include "engine/ui/Canvas.h"

namespace outpost {

namespace {

// Clicks inside a scroll view survive this much finger travel; more is a scroll.
constexpr float kClickSlop = 10.0f;

// Runs from the scene root down to the object itself, so two chains can be compared from the top.
std::vector<const GameObject*> chainOf(const GameObject* o) {
  std::vector<const GameObject*> c;
  for (; o; o = o->parent()) c.push_back(o);
  std::reverse(c.begin(), c.end());
  return c;
}

size_t indexIn(const std::vector<GameObject*>& list, const GameObject* o) {
  return static_cast<size_t>(std::find(list.begin(), list.end(), o) - list.begin());
}

// Depth-first order of the scene: a parent before its children, siblings in order.
bool hierarchyLess(const GameObject* a, const GameObject* b, const World& w) {
  auto ca = chainOf(a), cb = chainOf(b);
  for (size_t i = 0; i < ca.size() && i < cb.size(); ++i) {
    if (ca[i] == cb[i]) continue;
    // The first difference lies among the children of the last shared ancestor, or among the
    // world's roots when nothing is shared.
    const auto& siblings = i == 0 ? w.roots() : ca[i - 1]->children();
    return indexIn(siblings, ca[i]) < indexIn(siblings, cb[i]);
  }
  // One chain is the start of the other, so the shorter one belongs to the ancestor, which comes
  // first.
  return ca.size() < cb.size();
}

// A snapshot for the loops that run callbacks: those may add or remove components, which would
// upset a walk over the object's own list. Callers test each Ref again before using it.
template <class T>
std::vector<Ref<Component>> refsOf(const GameObject& o) {
  std::vector<Ref<Component>> out;
  for (auto& c : o.components())
    if (dynamic_cast<T*>(c.get())) out.emplace_back(c.get());
  return out;
}

bool isControl(const Component& c) {
  if (!c.isActiveAndEnabled()) return false;
  return dynamic_cast<const Selectable*>(&c) || dynamic_cast<const ScrollRect*>(&c) ||
         dynamic_cast<const PointerHandler*>(&c);
}

// A Button is not a drag target, which is why a drag that starts on one can go to the scroll view
// around it.
bool isDragTarget(const GameObject& o) {
  for (auto& c : o.components())
    if (c->isActiveAndEnabled() && (dynamic_cast<const PointerHandler*>(c.get()) || dynamic_cast<const Slider*>(c.get()) ||
                                    dynamic_cast<const ScrollRect*>(c.get())))
      return true;
  return false;
}

}  // namespace

void UISystem::addCanvas(Canvas* c) {
  for (auto& r : canvases_)
    if (r.get() == c) return;
  canvases_.emplace_back(c);
}

void UISystem::removeCanvas(Canvas* c) {
  // Entries whose canvas is already gone are swept out along with the one asked for.
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

// Presses are dropped without a release and editing stops without EndEdit(), so no callbacks run
// from here.
void UISystem::sceneUnloading() {
  presses_.clear();
  focused_ = nullptr;
  expanded_ = nullptr;
}

// ---------------------------------------------------------------- layout walk

void UISystem::visit(GameObject& o, const RectTransform::Layout& parent, int sortingOrder, bool raycastable,
                     bool clipped, Rect clip, std::vector<Node>& out) const {
  if (!o.activeInHierarchy()) return;
  // A disabled nested canvas hides its whole subtree; an enabled one replaces the sorting order
  // for itself and what lies below it.
  if (auto* c = o.getComponent<Canvas>()) {
    if (!c->enabled()) return;
    sortingOrder = c->sortingOrder;
  }
  RectTransform::Layout l = RectTransform::layoutChild(o, parent);
  if (!l.valid) return;
  Rect r = l.screenRect();
  out.push_back({&o, sortingOrder, r, l.scale.y, raycastable, clipped, clip});
  // The node was listed before this, so a scroll view clips its children but not itself. Nested
  // views clip to their overlap: x from 0 to 100 within x from 50 to 150 leaves 50 to 100.
  if (auto* s = o.getComponent<ScrollRect>(); s && s->isActiveAndEnabled()) {
    clip = clipped ? Rect::intersect(clip, r) : r;
    clipped = true;
  }
  for (GameObject* ch : o.children()) visit(*ch, l, sortingOrder, raycastable, clipped, clip, out);
}

std::vector<UISystem::Node> UISystem::collect() const {
  std::vector<Canvas*> roots;
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRoot()) roots.push_back(c);
  // canvases_ is in the order of registration; sorting by hierarchy makes the scene decide which
  // canvas lies on top when sorting orders are equal.
  std::sort(roots.begin(), roots.end(),
            [&](Canvas* a, Canvas* b) { return hierarchyLess(&a->gameObject(), &b->gameObject(), world_); });
  std::vector<Node> out;
  for (Canvas* c : roots) {
    GameObject& o = c->gameObject();
    // The raycaster is looked up on the root canvas alone, and its answer holds for the whole tree
    // below, nested canvases included.
    auto* rc = o.getComponent<CanvasRaycaster>();
    bool raycastable = rc && rc->isActiveAndEnabled();
    RectTransform::Layout l = RectTransform::layoutOf(o);
    out.push_back({&o, c->sortingOrder, l.screenRect(), l.scale.y, raycastable, false, {}});
    for (GameObject* ch : o.children()) visit(*ch, l, c->sortingOrder, raycastable, false, {}, out);
  }
  // The sort must be stable: nodes with equal orders keep their depth-first order, so children
  // stay in front of their parents.
  std::stable_sort(out.begin(), out.end(), [](const Node& a, const Node& b) { return a.sortingOrder < b.sortingOrder; });
  return out;
}

// ---------------------------------------------------------------- hit testing

GameObject* UISystem::raycast(Vec2 p) const {
  auto nodes = collect();
  // Back to front in the list means topmost first on screen, so the first match hides the rest. A
  // node without an enabled raycastTarget graphic lets the touch through.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (!it->raycastable || !it->rect.contains(p) || (it->clipped && !it->clip.contains(p))) continue;
    for (auto* g : it->object->getComponents<Graphic>())
      if (g->raycastTarget && g->isActiveAndEnabled()) return it->object;
  }
  return nullptr;
}

// Lets a press on a button's label reach the button. Disabled controls are passed over and the
// climb goes on, up to and including the root canvas's object.
GameObject* UISystem::controlFor(GameObject* element) const {
  Canvas* root = element ? Canvas::rootCanvasOf(*element) : nullptr;
  if (!root) return nullptr;
  for (GameObject* o = element; o; o = o->parent()) {
    for (auto& c : o->components())
      if (isControl(*c)) return o;
    if (o == &root->gameObject()) break;
  }
  return nullptr;
}

// One enabled Selectable that is not interactable blocks the whole object; an object with no
// Selectable, such as a plain PointerHandler, counts as interactable.
bool UISystem::interactable(const GameObject& control) const {
  for (auto* s : control.getComponents<Selectable>())
    if (s->enabled() && !s->interactable) return false;
  return true;
}

GameObject* UISystem::controlAt(Vec2 p) const {
  GameObject* c = controlFor(raycast(p));
  return c && interactable(*c) ? c : nullptr;
}

bool UISystem::isHeld(const GameObject& control) const {
  for (auto& p : presses_)
    if (p.control.get() == &control) return true;
  return false;
}

// Rows hang below the closed control, each as large as it. For a rect at y 300 with height 40, row
// 0 starts at y 260 and row 1 at y 220. Hit testing and drawing both use this, so they agree.
Rect UISystem::dropdownRow(const Dropdown& d, int i) const {
  auto* rt = d.getComponent<RectTransform>();
  Rect r = rt ? rt->screenRect() : Rect{};
  return {r.x, r.y - r.height * static_cast<float>(i + 1), r.width, r.height};
}

int UISystem::dropdownRowAt(Vec2 p) const {
  Dropdown* d = expanded_.get();
  if (!d || !d->isActiveAndEnabled()) return -1;
  for (int i = 0; i < static_cast<int>(d->options.size()); ++i)
    if (dropdownRow(*d, i).contains(p)) return i;
  return -1;
}

// ---------------------------------------------------------------- presses

PointerEvent UISystem::eventFor(const Press& p, Vec2 delta) const {
  PointerEvent e;
  e.position = p.position;
  e.delta = delta;
  e.pressPosition = p.pressPosition;
  e.fingerId = p.pointerId;
  return e;
}

void UISystem::beginPress(int pointerId, bool console, GameObject& control, Vec2 pos) {
  Press p{pointerId, console, &control, nullptr, pos, pos};
  // The control keeps its drags if it can use them; otherwise they go to the nearest scroll view
  // above it, if that is enabled.
  if (isDragTarget(control)) {
    p.dragTarget = &control;
  } else if (auto* s = control.parent() ? control.parent()->getComponentInParent<ScrollRect>() : nullptr;
             s && s->isActiveAndEnabled()) {
    p.dragTarget = &s->gameObject();
  }
  // Listed before any callback runs, so that isHeld() already reports it and a control that its
  // own callback hides can still be let go by frame().
  presses_.push_back(p);

  Ref<GameObject> self(&control);
  // Pressing the focused field again keeps it in editing. Focus is cleared before EndEdit(), so
  // code run by it does not find the field still focused.
  if (InputField* f = focused_.get(); f && &f->gameObject() != &control) {
    focused_ = nullptr;
    f->EndEdit();
  }
  PointerEvent e = eventFor(p, {});
  for (auto& ref : refsOf<Component>(control)) {
    Component* c = ref.get();
    if (!self || !c || !c->isActiveAndEnabled()) continue;
    // A second press on an open drop-down closes it, because expanded_ toggles. The PointerHandler
    // test below is separate, since a component may be both a control and a handler.
    if (auto* b = dynamic_cast<Button*>(c)) b->firePress();
    else if (auto* s = dynamic_cast<Slider*>(c)) s->setFromScreen(pos);
    else if (auto* f = dynamic_cast<InputField*>(c)) focused_ = f;
    else if (auto* d = dynamic_cast<Dropdown*>(c)) expanded_ = expanded_.get() == d ? nullptr : d;
    if (auto* h = dynamic_cast<PointerHandler*>(c)) world_.guarded(c, "OnPointerDown", [&] { h->OnPointerDown(e); });
  }
}

void UISystem::dragPress(Press& p, Vec2 pos) {
  Vec2 delta = pos - p.position;
  if (delta == Vec2{}) return;
  // Updated before the target is checked, so movement made while the target is hidden is not
  // delivered later as one jump.
  p.position = pos;
  p.travelled += delta.length();
  GameObject* t = p.dragTarget.get();
  if (!t || !t->activeInHierarchy()) return;
  // Travel adds up along the path: 6 pixels up and 6 back count as 12, which is past the slop of
  // 10 although the finger is where it began. A control that handles its own drags keeps its
  // click.
  if (t != p.control.get() && p.travelled > kClickSlop) p.clickEligible = false;
  PointerEvent e = eventFor(p, delta);
  Ref<GameObject> self(t);
  for (auto& ref : refsOf<Component>(*t)) {
    Component* c = ref.get();
    if (!self || !c || !c->isActiveAndEnabled()) continue;
    if (auto* s = dynamic_cast<Slider*>(c); s && s->interactable) s->setFromScreen(pos);
    else if (auto* sr = dynamic_cast<ScrollRect*>(c)) sr->scrollBy(delta.y);
    if (auto* h = dynamic_cast<PointerHandler*>(c)) world_.guarded(c, "OnDrag", [&] { h->OnDrag(e); });
  }
}

// Takes the press by value: the callbacks below may start or end other presses.
void UISystem::endPress(Press p, bool allowClick) {
  PointerEvent e = eventFor(p, {});
  GameObject* control = p.control.get();
  if (!control) return;
  Ref<GameObject> self(control);
  // The release goes out whatever became of the control meanwhile.
  for (auto& ref : refsOf<Component>(*control)) {
    Component* c = ref.get();
    if (!self || !c) continue;
    if (auto* b = dynamic_cast<Button*>(c)) b->fireRelease();
    if (auto* h = dynamic_cast<PointerHandler*>(c)) world_.guarded(c, "OnPointerUp", [&] { h->OnPointerUp(e); });
  }
  // A separate drag target was sent OnDrag during the press, so its handlers hear of the end as
  // well.
  if (GameObject* t = p.dragTarget.get(); t && t != control)
    for (auto& ref : refsOf<PointerHandler>(*t))
      if (Component* c = ref.get())
        world_.guarded(c, "OnPointerUp", [&] { dynamic_cast<PointerHandler*>(c)->OnPointerUp(e); });

  // The release callbacks above may have hidden, disabled or destroyed the control, so its state
  // is read afresh before a click.
  if (!allowClick || !p.clickEligible || !self || !self->activeInHierarchy() || !interactable(*self)) return;
  // The finger must lift over the same control, though any child that leads to it will do. A
  // console press has no finger, so it clicks even a covered control.
  if (!p.console && controlFor(raycast(p.position)) != self.get()) return;  // the finger slid off
  for (auto& ref : refsOf<Button>(*self))
    if (auto* b = static_cast<Button*>(ref.get()); b && self && b->isActiveAndEnabled()) b->fireClick();
}

void UISystem::pointerBegan(int fingerId, Vec2 pos) {
  if (expanded_) {
    // An open list takes the next press: a row chooses, anything else just closes it.
    Ref<Dropdown> d = expanded_;
    // The row must be found while expanded_ is still set, since dropdownRowAt() reads it. The list
    // is then closed before setValue(), so its listeners see it closed.
    int row = dropdownRowAt(pos);
    expanded_ = nullptr;
    if (d && row >= 0) d->setValue(row);
    // A press on the drop-down itself stops here; going on would let beginPress() open the list
    // again. A press elsewhere carries on and works whatever it hits.
    if (row >= 0 || (d && controlFor(raycast(pos)) == &d->gameObject())) return;
  }
  GameObject* element = raycast(pos);
  GameObject* control = controlFor(element);
  // A press on nothing, or on a blocked control, still ends editing; otherwise beginPress() takes
  // care of that.
  if (!control || !interactable(*control)) {
    if (InputField* f = focused_.get()) {
      focused_ = nullptr;
      f->EndEdit();
    }
    return;
  }
  beginPress(fingerId, false, *control, pos);
}

void UISystem::endEditing() {
  if (InputField* f = focused_.get()) {
    focused_ = nullptr;
    f->EndEdit();
  }
}

// Sets each root canvas that has a camera upright in front of it at planeDistance, scaled to fill
// the view's height.
void UISystem::placeCameraCanvases() {
  const float h = static_cast<float>(world_.screenHeight());
  for (auto& r : canvases_) {
    Canvas* c = r.get();
    Camera* cam = c ? c->worldCamera.get() : nullptr;
    if (!cam || !c->isRoot() || h <= 0) continue;
    Transform& t = c->transform();
    const Transform& ct = cam->transform();
    const float d = c->planeDistance;
    // World units per canvas unit. With a 90 degree field of view, distance 10, scale factor 1 and
    // a screen 1000 pixels high, the view is 2 * 10 * tan(45) = 20 units high, so the result is
    // 0.02.
    const float perUnit = c->scaleFactor() * 2 * d * std::tan(cam->fieldOfView * 0.5f * kDeg2Rad) / h;
    Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
    // Cancels the parent's scale so that the canvas ends up at perUnit in the world; a scale near
    // zero cannot be inverted and counts as 1.
    auto inv = [](float v) { return std::fabs(v) > 1e-9f ? 1 / v : 1.0f; };
    t.setPositionAndRotation(ct.position() + ct.forward() * d, ct.rotation());
    t.setLocalScale({perUnit * inv(parentScale.x), perUnit * inv(parentScale.y), perUnit * inv(parentScale.z)});
  }
}

void UISystem::frame(FramePhase phase, float) {
  if (phase == FramePhase::UI) {
    placeCameraCanvases();
    // Canvases at the scene root stand at the screen centre, so UI world positions are pixels.
    for (auto& r : canvases_)
      if (Canvas* c = r.get(); c && !c->gameObject().parent() && !c->worldCamera) {
        float s = c->scaleFactor();
        Transform& t = c->transform();
        Vec3 pos{world_.screenWidth() * 0.5f, world_.screenHeight() * 0.5f, 0}, scale{s, s, 1};
        // Compared first, so a canvas that already stands right is not written to each frame.
        if (t.localPosition() != pos) t.setLocalPosition(pos);
        if (t.localScale() != scale) t.setLocalScale(scale);
      }

    if (auto* input = world_.system<InputSystem>()) {
      const std::vector<Touch> touches = input->touches();
      for (const Touch& t : touches) {
        // Console presses are left out, so a touch can neither drag nor end one.
        auto it = std::find_if(presses_.begin(), presses_.end(),
                               [&](const Press& p) { return !p.console && p.pointerId == t.fingerId; });
        switch (t.phase) {
          case TouchPhase::Began:
            if (it != presses_.end()) {  // a finger that began again without ending
              // The press is copied out and erased before endPress(), whose callbacks may change
              // the list and invalidate the iterator.
              Press old = *it;
              presses_.erase(it);
              endPress(old, false);
            }
            pointerBegan(t.fingerId, t.position);
            break;
          case TouchPhase::Moved:
          case TouchPhase::Stationary:
            if (it != presses_.end()) dragPress(*it, t.position);
            break;
          case TouchPhase::Ended:
          case TouchPhase::Canceled:
            if (it != presses_.end()) {
              Press p = *it;
              // The lifting point decides whether the finger slid off. This last movement sends no
              // OnDrag; it reaches handlers as the position of OnPointerUp.
              p.position = t.position;
              presses_.erase(it);
              endPress(p, t.phase == TouchPhase::Ended);
            }
            break;
        }
      }
    }
    // Controls hidden, disabled or made non-interactable while held are let go now.
    for (size_t i = 0; i < presses_.size();) {
      GameObject* c = presses_[i].control.get();
      bool stillThere = false;
      // To stay held, the control must be active, interactable and still have at least one enabled
      // control component.
      if (c && c->activeInHierarchy() && interactable(*c))
        for (auto& comp : c->components())
          if (isControl(*comp)) stillThere = true;
      if (stillThere) {
        ++i;
        continue;
      }
      Press p = presses_[i];
      presses_.erase(presses_.begin() + static_cast<long>(i));
      endPress(p, false);
      i = 0;  // the release may have changed the list
    }
  }
  // Again after the frame's camera moves, so that what is drawn stands where the camera is.
  if (phase == FramePhase::EndOfFrame) placeCameraCanvases();
  // Runs after the canvases are placed and, in the UI phase, after the touches, so that the bars
  // follow any scrolling just done.
  if (phase == FramePhase::UI || phase == FramePhase::EndOfFrame) {
    for (const Node& n : collect())
      if (auto* s = n.object->getComponent<ScrollRect>(); s && s->isActiveAndEnabled()) s->updateScrollbar();
  }
}

// Returns an empty string on success, otherwise the reason. Only the control's own state is
// checked, so an element covered by another can be pressed.
std::string UISystem::press(GameObject& element) {
  if (!element.activeInHierarchy()) return element.path() + " is not active in the hierarchy";
  GameObject* control = controlFor(&element);
  if (!control) return element.path() + " has no control that takes pointer events";
  if (!interactable(*control)) return control->path() + " is not interactable";
  for (auto& p : presses_)
    if (p.console && p.control.get() == control) return "";  // already held
  auto* rt = control->getComponent<RectTransform>();
  // The press lands at the centre of the rect, so a slider pressed this way is set from its
  // middle.
  beginPress(-1, true, *control, rt ? rt->screenRect().center() : Vec2{});
  return "";
}

std::string UISystem::release(GameObject& element) {
  if (!element.activeInHierarchy()) return element.path() + " is not active in the hierarchy";
  GameObject* control = controlFor(&element);
  if (!control) return element.path() + " has no control that takes pointer events";
  if (!interactable(*control)) return control->path() + " is not interactable";
  auto it = std::find_if(presses_.begin(), presses_.end(),
                         [&](const Press& p) { return p.console && p.control.get() == control; });
  Press p;
  if (it != presses_.end()) {
    p = *it;
    presses_.erase(it);
  } else {
    // Nothing was held, so a press is made up at the centre; the control gets its release and can
    // click without having had a press.
    auto* rt = control->getComponent<RectTransform>();
    Vec2 c = rt ? rt->screenRect().center() : Vec2{};
    p = Press{-1, true, control, nullptr, c, c};
  }
  endPress(p, true);
  return "";
}

// The element is checked again between the two halves, because the press callbacks may have hidden
// it.
std::string UISystem::click(GameObject& element) {
  std::string err = press(element);
  if (!err.empty()) return err;
  if (!element.activeInHierarchy()) return "";  // the press itself hid it: it was released next frame
  return release(element);
}

// ---------------------------------------------------------------- drawing

namespace {
// The value of an input field or a drop-down, drawn in its own rect. A child "Text" with a
// UI text gives the look (size, colour, alignment), as a field's label child does; without
// one, small dark text on the left.
UIDrawItem valueText(UIDrawItem d, const GameObject& control, const std::string& value, float scale) {
  // The defaults stand unless a child named "Text" has a Text component; the first such child
  // decides. A look of size 20 at scale 1.5 draws at 30.
  d.text = value;
  d.fontSize = 14 * scale;
  d.alignment = TextAnchor::MiddleLeft;
  d.color = {0, 0, 0, 1};
  for (const GameObject* child : control.children())
    if (const Text* look = child->name() == "Text" ? child->getComponent<Text>() : nullptr) {
      d.fontSize = static_cast<float>(look->fontSize) * scale;
      d.alignment = look->alignment;
      d.color = look->color;
      break;
    }
  return d;
}
}  // namespace

std::vector<UIDrawItem> UISystem::buildDrawList() const {
  std::vector<UIDrawItem> out;
  for (const Node& n : collect()) {
    GameObject& o = *n.object;
    bool held = isHeld(o);
    bool active = interactable(o);
    // Fills in what the items of one node share; each branch below adds its own content. Items
    // follow component order within a node.
    auto base = [&](UIDrawItem::Kind k) {
      UIDrawItem d;
      d.kind = k;
      d.rect = n.rect;
      d.pressed = held;
      d.interactable = active;
      d.clipped = n.clipped;
      d.clip = n.clip;
      d.sortingOrder = n.sortingOrder;
      d.object = &o;
      return d;
    };
    for (auto& c : o.components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* img = dynamic_cast<Image*>(c.get())) {
        UIDrawItem d = base(UIDrawItem::Kind::Image);
        d.color = img->color;
        d.sprite = img->sprite;
        out.push_back(std::move(d));
      } else if (auto* t = dynamic_cast<Text*>(c.get())) {
        UIDrawItem d = base(UIDrawItem::Kind::Text);
        d.color = t->color;
        d.text = t->text;
        d.fontSize = static_cast<float>(t->fontSize) * n.scale;
        d.bold = t->bold;
        d.alignment = t->alignment;
        out.push_back(std::move(d));
      } else if (auto* s = dynamic_cast<Slider*>(c.get())) {
        UIDrawItem d = base(UIDrawItem::Kind::SliderFill);
        d.fill = s->normalizedValue();
        // The left edge stays put and the width shrinks: a fill of 0.25 on a rect 200 wide draws
        // 50.
        d.rect.width *= d.fill;
        d.color = s->fillColor;
        out.push_back(std::move(d));
      } else if (auto* f = dynamic_cast<InputField*>(c.get())) {
        out.push_back(valueText(base(UIDrawItem::Kind::Text), o, f->text, n.scale));
      } else if (auto* dd = dynamic_cast<Dropdown*>(c.get())) {
        // With no options there is no entry to index, so the text is empty.
        const std::string chosen = dd->options.empty() ? "" : dd->options[static_cast<size_t>(dd->value())];
        out.push_back(valueText(base(UIDrawItem::Kind::Text), o, chosen, n.scale));
      }
    }
  }
  // An open list lies over everything.
  if (Dropdown* d = expanded_.get(); d && d->isActiveAndEnabled()) {
    // The rows are no nodes of the tree, so the scale is looked up from the drop-down's own
    // layout. Being added last puts them at the end of the list.
    float scale = RectTransform::layoutOf(d->gameObject()).scale.y;
    for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
      UIDrawItem item;
      item.kind = UIDrawItem::Kind::DropdownOption;
      item.rect = dropdownRow(*d, i);
      item.text = d->options[static_cast<size_t>(i)];
      item.fontSize = 14 * scale;
      // For a row, pressed marks the current choice and not a finger.
      item.pressed = i == d->value();
      item.color = {1, 1, 1, 1};
      item.alignment = TextAnchor::MiddleLeft;
      item.object = &d->gameObject();
      out.push_back(std::move(item));
    }
  }
  return out;
}

}  // namespace outpost
