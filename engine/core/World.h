#pragma once
// World: one device. Its scene graph, clock and time scale, random source, log, preferences,
// resource store and the engine systems (physics, navigation, input, UI, audio, ...). There is
// no global mutable state: several Worlds in one process never share anything but the
// immutable type registry.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Limits.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeRegistry.h"

namespace outpost {

// The frame's phases in order. Systems run in the phases they ask for; behaviours' Update
// runs between Physics and Coroutines, LateUpdate after Animation.
enum class FramePhase { Input, UI, Navigation, Physics, Animation, EndOfFrame };

// A request beyond one of the World's limits (engine/core/Limits.h). Thrown by instantiate;
// a behaviour's hook that meets it is reported once a frame, not once per behaviour.
struct LimitReached : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void frame(FramePhase phase, float dt) {}
  // The objects of a new scene exist (not yet awake); scene blocks are in `settings`
  // ({"physics": ..., "navigation": ...}, absent keys absent).
  virtual void sceneBuilt(const Json& settings) {}
  // The running scene is about to be torn down.
  virtual void sceneUnloading() {}
};

class World {
 public:
  explicit World(const TypeRegistry& types, uint64_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const TypeRegistry& types() const { return types_; }

  // ---- objects
  GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
  // An object that stays asleep until finishSceneLoad (or an activation of its parent) wakes
  // it: the scene loader builds a whole scene, references included, before any Awake runs.
  GameObject* createDormantObject(const std::string& name, GameObject* parent = nullptr);
  // A copy of `original` and its hierarchy (a prototype or a scene object), with references
  // inside it remapped to the copy; awake at once when active.
  GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  // Destroys at the end of the frame, or after `delay` seconds of frame time.
  void destroy(GameObject* o, float delay = 0);
  void destroyImmediate(GameObject* o);

  // ---- prototypes (templates kept outside the scene)
  GameObject* createPrototype(const std::string& templateName, const std::string& objectName);
  GameObject* prototype(const std::string& templateName) const;
  // Detached prototype hierarchy built for a template; becomes a prototype of that name.
  void registerPrototype(const std::string& templateName, GameObject* root);

  // ---- find (indexed)
  // By name, or by slash path when it holds '/' (a leading '/' anchors at the root). Active only.
  GameObject* find(const std::string& nameOrPath) const;
  std::vector<GameObject*> findAll(const std::string& nameOrPath) const;
  GameObject* findWithTag(const std::string& tag) const;
  std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag) const;
  // Absolute path from the scene root, inactive included, "Name[k]" for the k-th sibling.
  GameObject* findPath(const std::string& absolutePath) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  // Every live scene object in creation order (prototypes excluded).
  std::vector<GameObject*> allObjects() const;
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (!o->prototype_ && (includeInactive || o->activeInHierarchy_))
        for (auto* c : o->getComponents<T>()) out.push_back(c);
    return out;
  }

  // ---- the frame
  void step(float realDt);
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float time() const { return time_; }
  float unscaledTime() const { return unscaledTime_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  uint64_t frameCount() const { return frame_; }
  size_t objectCount() const { return objects_.size(); }  // prototypes included
  size_t runningCoroutines() const { return coroutines_.size(); }
  // Between frames: runs the Start of every component that is due one, as the next frame would
  // before anything else. Input that arrives between frames (the console's press, click, call)
  // then meets behaviours that have started, as input inside a frame does.
  void startPending() {
    if (!inFrame_) runStarts();
  }
  bool inFrame() const { return inFrame_; }

  // ---- services
  Random& random() { return random_; }
  Log& log() { return log_; }
  Preferences& prefs() { return *prefs_; }
  void setPreferences(std::unique_ptr<Preferences> p) { prefs_ = std::move(p); }
  ResourceStore& resources() { return resources_; }

  template <class S>
  S* system() const {
    auto it = systemIndex_.find(std::type_index(typeid(S)));
    return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
  }
  template <class S>
  S& require() const {
    S* s = system<S>();
    if (!s) throw std::logic_error(std::string("world has no ") + demangledName(typeid(S).name()));
    return *s;
  }
  template <class S>
  S* addSystem(std::unique_ptr<S> s, std::vector<FramePhase> phases) {
    S* raw = s.get();
    systemIndex_[std::type_index(typeid(S))] = raw;
    for (auto p : phases) phaseSystems_[static_cast<int>(p)].push_back(raw);
    systems_.push_back(std::move(s));
    return raw;
  }
  const std::vector<std::unique_ptr<WorldSystem>>& systems() const { return systems_; }

  // ---- screen, quality, platform
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  void setScreenSize(int w, int h) { screenW_ = w; screenH_ = h; }
  int qualityLevel() const { return quality_; }
  void setQualityLevel(int q) { quality_ = q; }
  void openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return urls_; }
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // ---- scenes: a request made during a frame is carried out at its end.
  using SceneRequestHandler = std::function<void(const std::string& indexOrName)>;
  void setSceneRequestHandler(SceneRequestHandler h) { sceneHandler_ = std::move(h); }
  void loadScene(int index) { pendingScene_ = std::to_string(index); }
  void loadScene(const std::string& name) { pendingScene_ = name; }
  // A load asked for and not carried out yet (it happens at the end of the frame).
  bool sceneLoadPending() const { return !pendingScene_.empty(); }
  const std::string& sceneName() const { return sceneName_; }
  int sceneIndex() const { return sceneIndex_; }
  void setCurrentScene(const std::string& name, int index) { sceneName_ = name; sceneIndex_ = index; }
  // Destroys every object and prototype of the running scene at once (the scene loader).
  void clearScene();
  // Notifies the systems that a scene's objects exist, then wakes every active object.
  void finishSceneLoad(const Json& settings);
  // Notify systems of a scene teardown.
  void notifySceneUnloading();

  // ---- reflection helpers
  // Calls "Type.operation" on the component of that type on `target`.
  Json invoke(GameObject& target, const std::string& typeDotOp, const std::vector<Json>& args);

  // Runs one hook of a component; an exception inside it is logged once per component and
  // hook with the object's path and the component's type, and the frame goes on.
  template <class F>
  void guarded(Component* c, const char* hook, F&& f) {
    try {
      f();
    } catch (const LimitReached& e) {
      reportLimit(e.what());
    } catch (const std::exception& e) {
      reportHookError(c, hook, e.what());
    }
  }
  void reportHookError(Component* c, const char* hook, const std::string& what);
  void reportLimit(const std::string& what);

  // ---- for the engine systems
  void noteMoved(GameObject* o);
  // Watched objects whose world pose changed since the last call, each once, into `out`
  // (cleared first; kept by the caller so that a query's sync allocates nothing).
  void takeMoved(std::vector<GameObject*>& out);
  HandleTable& handles() { return handles_; }
  uint64_t nextCreationOrder() { return ++creationCounter_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  GameObject* newObject(const std::string& name, GameObject* parent, bool prototype);
  GameObject* instantiateImpl(const GameObject& original, GameObject* parent, const Vec3* position,
                              const Quat* rotation);
  GameObject* cloneTree(const GameObject& src, GameObject* parent, CloneContext& ctx, bool prototype);
  void attachComponent(GameObject& o, Component* c);
  void applyActivation(GameObject& root);
  void activateTree(GameObject& o, bool parentActive);
  void wake(GameObject& o);
  void sendEnable(Component& c);
  void sendDisable(Component& c);
  void componentRemoved(Component& c);
  // `teardown`: the whole scene goes (clearScene), so the root list and the name and tag
  // indexes are dropped at once afterwards instead of one entry at a time.
  void destroyNow(GameObject& o, bool teardown = false);
  void unlinkFromParent(GameObject& o);
  void reparent(GameObject& o, GameObject* newParent);
  void awaken(Component& c);
  void indexName(GameObject& o);
  void unindexName(GameObject& o);
  void indexTag(GameObject& o);
  void unindexTag(GameObject& o);
  void runPhase(FramePhase p, float dt);
  void runStarts();
  void runUpdates(bool late);
  void runCoroutines(float dt);
  void endOfFrame(float dt);
  void addCoroutine(Component& owner, Coroutine co);
  void stopCoroutines(Component& owner);
  bool pathMatches(const GameObject& o, const std::vector<std::string>& parts, bool anchored) const;

  const TypeRegistry& types_;
  HandleTable handles_;
  Log log_;
  Random random_;
  std::unique_ptr<Preferences> prefs_;
  ResourceStore resources_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // every object, prototypes included
  std::vector<GameObject*> roots_;
  std::unordered_map<std::string, std::vector<GameObject*>> byName_;
  std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
  std::unordered_map<std::string, GameObject*> prototypes_;

  std::vector<Component*> updateList_, lateList_;
  bool updateListDirty_ = false;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Component>> pendingRemoval_;
  std::vector<Ref<GameObject>> pendingDestroy_;
  struct Delayed { Ref<GameObject> object; float remaining; };
  std::vector<Delayed> delayedDestroy_;
  struct Running { Ref<Component> owner; Coroutine co; uint64_t startedFrame; float waited; };
  std::vector<std::unique_ptr<Running>> coroutines_;
  std::vector<GameObject*> moved_;
  std::vector<std::string> failedHooksWithoutComponent_;

  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> systemIndex_;
  std::vector<WorldSystem*> phaseSystems_[6];

  float deltaTime_ = 0, unscaledDeltaTime_ = 0, time_ = 0, unscaledTime_ = 0, timeScale_ = 1;
  uint64_t frame_ = 0;
  uint64_t creationCounter_ = 0;
  size_t createdThisFrame_ = 0;
  uint64_t limitReportedFrame_ = 0;  // frame + 1 of the last limit line
  bool inFrame_ = false;
  int screenW_ = 1920, screenH_ = 1080;
  int quality_ = 0;
  std::vector<std::string> urls_;
  bool quitRequested_ = false;
  SceneRequestHandler sceneHandler_;
  std::string pendingScene_;
  std::string sceneName_;
  int sceneIndex_ = -1;
};

}  // namespace outpost
