/*
 * Puts box colliders into a test's world and logs the trigger hooks an object receives, so a test
 * can place shapes in one line and compare event lists.
 */
#pragma once
// Small hand-built levels for the physics tests.
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {

// size holds full edge lengths around pos: a height of 1 at y = -0.5 puts the top at 0.
inline GameObject* makeBox(World& w, const std::string& name, Vec3 pos, Vec3 size, int layer = 0, bool isStatic = false,
                           bool trigger = false) {
  GameObject* o = w.createObject(name);
  o->setLayer(layer);
  o->setStatic(isStatic);
  o->transform().setPosition(pos);
  auto* b = o->addComponent<BoxCollider>();
  b->size = size;
  b->isTrigger = trigger;
  return o;
}

// Records the trigger events its object receives, as "+other" and "-other".
class TriggerLog : public Behaviour {
  OUTPOST_COMPONENT(TriggerLog, Behaviour)
 public:
  std::vector<std::string> events;
  GameObject* destroyOnEnter = nullptr;
  void OnTriggerEnter(Collider& c) override {
    // The name is read first, since destroyOnEnter may be the very object that owns c.
    events.push_back("+" + c.gameObject().name());
    if (destroyOnEnter) world().destroyImmediate(destroyOnEnter);
  }
  void OnTriggerExit(Collider& c) override { events.push_back("-" + c.gameObject().name()); }
};
inline void TriggerLog::reflect(TypeBuilder<TriggerLog>&) {}

}  // namespace outpost::test
