/*
 * Converts bindings to and from scene JSON and runs them when a control fires. Reading checks a
 * binding against the live target: its keys, the component type, the operation and the argument
 * count, with a FieldError on a mismatch. Only the target, the call's name and the arguments are
 * kept, so firing looks the component up again by name at the time of the call.
 */
#include "engine/ui/Binding.h"

#include "engine/core/World.h"

namespace outpost {

// An absent "args" is left out rather than written as [], since the two differ: absent lets the
// event's value through, [] calls with no arguments.
Json FieldTraits<Binding>::toJson(const Binding& b) {
  Json j = {{"target", referenceToJson(b.target.get())}, {"call", b.call}};
  if (b.args) j["args"] = *b.args;
  return j;
}

void FieldTraits<Binding>::fromJson(Binding& b, const Json& j, const LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected a binding {\"target\", \"call\", \"args\"}");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "call" && it.key() != "args")
      throw FieldError("unknown key '" + it.key() + "' in a binding");
  auto t = j.find("target");
  auto c = j.find("call");
  if (t == j.end() || !t->is_string()) throw FieldError("a binding needs \"target\": a path");
  if (c == j.end() || !c->is_string()) throw FieldError("a binding needs \"call\": \"Type.operation\"");
  std::optional<std::vector<Json>> args;
  if (auto a = j.find("args"); a != j.end()) {
    if (!a->is_array()) throw FieldError("binding \"args\" must be an array");
    args = a->get<std::vector<Json>>();
  }
  GameObject* target = ctx.resolveObject(t->get<std::string>());
  const std::string call = c->get<std::string>();
  // Splits at the first dot: "UIControl.READY" gives "UIControl" and "READY", while "READY",
  // ".READY" and "UIControl." are refused.
  size_t dot = call.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
    throw FieldError("binding call '" + call + "' is not Type.operation");
  const std::string type = call.substr(0, dot), op = call.substr(dot + 1);
  // The object itself is not a component, so its one operation is checked by hand instead of
  // through TypeInfo.
  if (type == "GameObject") {
    if (op != "SetActive") throw FieldError("GameObject has no operation " + op);
    if (!args || args->size() != 1 || !(*args)[0].is_boolean())
      throw FieldError("GameObject.SetActive needs \"args\": [true] or [false]");
    // The binding is written only once the checks have passed, so a throw leaves its old contents
    // whole.
    b.target = target;
    b.call = call;
    b.args = std::move(args);
    return;
  }
  Component* comp = target->getComponent(type);
  if (!comp) throw FieldError("binding target " + t->get<std::string>() + " has no " + type);
  const TypeInfo& info = comp->typeInfo();
  if (!info.hasOp(op)) throw FieldError(type + " has no operation " + op);
  if (args && !info.findOp(op, args->size()))
    throw FieldError(type + "." + op + " does not take " + std::to_string(args->size()) + " arguments");
  // Either arity will do, because firing can fill a single parameter with the event's value; an
  // operation that needs two or more must have its arguments spelled out.
  if (!args && !info.findOp(op, 0) && !info.findOp(op, 1))
    throw FieldError(type + "." + op + " needs \"args\"");
  b.target = target;
  b.call = call;
  b.args = std::move(args);
}

void fireBindings(Component& owner, const char* event, const std::vector<Binding>& bindings, const Json* value) {
  // The list may change under us (a call that reloads or edits the control): walk a copy.
  const std::vector<Binding> copy = bindings;
  World& w = owner.world();
  for (const Binding& b : copy) {
    w.guarded(&owner, event, [&] {
      GameObject* target = b.target.get();
      if (!target) throw MissingReference("the target of " + b.call + " is gone");
      std::vector<Json> args;
      if (b.args) args = *b.args;
      else if (value) {
        // Prefer the value-taking overload; an operation without arguments is called bare.
        Component* c = target->getComponent(b.call.substr(0, b.call.find('.')));
        if (c && c->typeInfo().findOp(b.call.substr(b.call.find('.') + 1), 1)) args.push_back(*value);
      }
      w.invoke(*target, b.call, args);
    });
  }
}

}  // namespace outpost
