/*
 * Converts touch records to and from JSON and gives the sticks one way to measure and place an
 * element, with or without a RectTransform. Sizes and positions fall back to the layout and the
 * plain local position.
 */
#include "game/movement/TouchStick.h"

namespace outpost {

Json FieldTraits<Touch>::toJson(const Touch& t) {
  return Json{{"fingerId", t.fingerId},
              {"phase", touchPhaseName(t.phase)},
              {"position", vecToJson(t.position)},
              {"deltaPosition", vecToJson(t.deltaPosition)}};
}

void FieldTraits<Touch>::fromJson(Touch& t, const Json& j, const LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected a touch {fingerId, phase, position, deltaPosition}");
  // Filled aside and copied only at the end, so an error leaves `t` untouched. Keys that are left
  // out keep the defaults of a new Touch.
  Touch out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "fingerId") {
      FieldTraits<int>::fromJson(out.fingerId, *it, ctx);
    } else if (k == "phase") {
      if (!it->is_string() || !parseTouchPhase(it->get<std::string>(), out.phase))
        throw FieldError("phase: expected Began, Moved, Stationary, Ended or Canceled");
    } else if (k == "position") {
      FieldTraits<Vec2>::fromJson(out.position, *it, ctx);
    } else if (k == "deltaPosition") {
      FieldTraits<Vec2>::fromJson(out.deltaPosition, *it, ctx);
    } else {
      // Refused, so a misspelt key cannot pass for a missing one.
      throw FieldError("unknown key \"" + k + "\" in a touch");
    }
  }
  t = out;
}

namespace stick {

Vec2 sizeOf(const GameObject& element) {
  if (auto* rt = element.getComponent<RectTransform>()) return rt->rectSize();
  // An invalid layout yields a zero size, which ratio() turns into no deflection.
  RectTransform::Layout l = RectTransform::layoutOf(element);
  return l.valid ? l.size : Vec2{};
}

void setAnchored(GameObject& element, Vec2 position) {
  if (auto* rt = element.getComponent<RectTransform>()) {
    rt->setAnchoredPosition(position);
    return;
  }
  // The depth is kept; only x and y are replaced.
  Vec3 lp = element.transform().localPosition();
  element.transform().setLocalPosition({position.x, position.y, lp.z});
}

}  // namespace stick
}  // namespace outpost
