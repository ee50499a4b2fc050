/*
 * Gives each test a new World with the engine installed on it, and short helpers to load JSON text
 * and to reach objects and components by path. The two behaviours offer fields of several kinds
 * for scene files to set; Holder also records its awakenings and can ask for another scene from
 * inside a frame. The type registry is shared by all these Worlds.
 */
#pragma once
// A World with every engine system, its content in this folder's fixtures, and two small
// behaviours of its own that the scene files use.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/scene/SceneLoader.h"

namespace outpost::scenetest {

class Holder : public Behaviour {
  OUTPOST_COMPONENT(Holder, Behaviour)
 public:
  int count = 0;
  float speed = 0;
  Vec3 offset{};
  std::string label;
  Ref<GameObject> target;
  Ref<Holder> peer;
  Ref<Transform> anchor;
  std::vector<Ref<GameObject>> list;
  std::string requestScene;  // asks for that scene in its next Update
  int awakes = 0;
  bool targetSetAtAwake = false;
  // -1 means not tried yet, 0 refused and 1 loaded.
  int directLoadOk = -1;  // what a direct load from inside the frame answered

  int total() const { return count * 2; }
  void Awake() override {
    ++awakes;
    targetSetAtAwake = static_cast<bool>(target);
  }
  void Update() override {
    // A direct load is refused during a frame, while the World keeps its request until the frame
    // ends, so this object is still alive to clear the string. Clearing it makes the request
    // happen once.
    if (requestScene.empty()) return;
    directLoadOk = world().require<SceneLoader>().load(requestScene).ok;
    world().loadScene(requestScene);
    requestScene.clear();
  }
};

class Marker : public Behaviour {
  OUTPOST_COMPONENT(Marker, Behaviour)
 public:
  float value = 0;
  Ref<GameObject> other;
};

inline void Holder::reflect(TypeBuilder<Holder>& b) {
  b.field("count", &Holder::count).field("speed", &Holder::speed).field("offset", &Holder::offset);
  b.field("label", &Holder::label).field("target", &Holder::target).field("peer", &Holder::peer);
  b.field("anchor", &Holder::anchor).field("list", &Holder::list).field("requestScene", &Holder::requestScene);
  // Computed from count, so 3 reads as 6; a scene file that sets it is refused.
  b.readOnly("total", &Holder::total);
}
inline void Marker::reflect(TypeBuilder<Marker>& b) { b.field("value", &Marker::value).field("other", &Marker::other); }

inline const TypeRegistry& sceneTestTypes() {
  static const TypeRegistry types = [] {
    TypeRegistry r;
    registerEngineTypes(r);
    r.add<Holder>().add<Marker>();
    return r;
  }();
  return types;
}

inline std::string fixtures() { return std::string(OUTPOST_SOURCE_DIR) + "/tests/engine/scene/fixtures"; }

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<World>(sceneTestTypes(), 7);
    EngineOptions o;
    o.contentRoot = fixtures();
    // The content root must be set before this call, and the loader can be fetched only after it.
    installEngine(*world, o);
    loader = &world->require<SceneLoader>();
  }
  SceneResult loadJson(const std::string& json) { return loader->loadFromString(json, "test.json"); }
  GameObject* at(const std::string& path) const { return world->findPath(path); }
  template <class T>
  T& comp(const std::string& path) const {
    GameObject* o = at(path);
    // Throwing fails the test with the path in the message, where a null reference would crash the
    // run.
    if (!o) throw std::runtime_error("no object " + path);
    T* c = o->getComponent<T>();
    if (!c) throw std::runtime_error("no component on " + path);
    return *c;
  }

  std::unique_ptr<World> world;
  // Belongs to the World and is valid only as long as it lives.
  SceneLoader* loader = nullptr;
};

}  // namespace outpost::scenetest
