#pragma once
// UI bindings: a control calls an operation by name on an object of the scene.
//   [{"target": "/UI", "call": "UIControl.READY", "args": [""]}]
// The target resolves like any reference; "call" is "Type.operation" invoked through
// World::invoke with "args" as given. Without "args" a value-changed binding passes the new
// value and a button binding passes nothing. A binding whose type or operation the target
// lacks is refused when the scene is read, not when the button is first pressed.
// "GameObject.SetActive" with "args": [true] or [false] shows or hides the target itself.
//
// Game code subscribes with Listeners (std::function), which are never part of the scene
// and are not copied when an object is cloned.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/FieldTraits.h"

namespace outpost {

struct Binding {
  Ref<GameObject> target;
  std::string call;                      // "Type.operation"
  std::optional<std::vector<Json>> args;  // absent: pass the event's value, if any
};

template <> struct FieldTraits<Binding> {
  static const char* typeName() { return "Binding"; }
  static Json toJson(const Binding& b);
  static void fromJson(Binding& b, const Json& j, const LoadContext& ctx);
  static void copy(Binding& dst, const Binding& src, const CloneContext& ctx) {
    dst.target = src.target.get() ? ctx.mapObject(src.target.get()) : nullptr;
    dst.call = src.call;
    dst.args = src.args;
  }
};

// Runs each binding in order; `value` is passed to those without "args". A failing call (a
// destroyed target, an operation that throws) is logged against `owner` and the rest still run.
void fireBindings(Component& owner, const char* event, const std::vector<Binding>& bindings,
                  const Json* value = nullptr);

template <class... A>
class Listeners {
 public:
  using Fn = std::function<void(A...)>;
  // Returns an id for remove().
  int add(Fn f) {
    entries_.emplace_back(++next_, std::move(f));
    return next_;
  }
  void remove(int id) {
    std::erase_if(entries_, [id](const auto& e) { return e.first == id; });
  }
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  // A listener may add or remove listeners while it runs; the call goes to those present
  // when it started.
  void invoke(A... a) const {
    auto copy = entries_;
    for (auto& e : copy) e.second(a...);
  }

 private:
  std::vector<std::pair<int, Fn>> entries_;
  int next_ = 0;
};

}  // namespace outpost
