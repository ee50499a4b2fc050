// The life cycle, the frame, find, clone, destroy, coroutines and hook isolation.
#include <gtest/gtest.h>

#include "engine/core/Core.h"

using namespace outpost;

namespace {

// Records every hook it receives into a shared journal.
class Probe : public Behaviour {
  OUTPOST_COMPONENT(Probe, Behaviour)
 public:
  // While null, note() drops the hook silently, so a probe without a journal still counts updates.
  std::vector<std::string>* journal = nullptr;
  std::string label = "p";
  int updates = 0;
  Ref<GameObject> other;
  Ref<Probe> otherProbe;
  int value = 0;
  bool throwInUpdate = false;

  void note(const std::string& h) {
    if (journal) journal->push_back(label + "." + h);
  }
  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void Update() override {
    // Counted before the throw below, so a frame whose Update fails still shows in the count.
    ++updates;
    note("Update");
    if (throwInUpdate) other->setName("x");  // empty reference: throws
  }
  void LateUpdate() override { note("LateUpdate"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }
  // Adding value makes the result depend on the instance: with value 1, add(2, 3) gives 6, which
  // shows that invoke reached this very probe.
  int add(int a, int b) { return a + b + value; }
};

// The names given here are the ones the tests use in "Probe.add" and findField("other"). The
// journal, label and counters are not registered, so they cannot be reached by name.
void Probe::reflect(TypeBuilder<Probe>& b) {
  b.field("value", &Probe::value).field("other", &Probe::other).field("otherProbe", &Probe::otherProbe);
  b.op("add", &Probe::add);
  b.op("bump", [](Probe& p) { ++p.value; });
}

class WaitProbe : public Behaviour {
  OUTPOST_COMPONENT(WaitProbe, Behaviour)
 public:
  std::vector<float> resumedAt;
  int frames = 0;
  // Leaves one time stamp after half a second of world time and a second one a frame later, so the
  // size of resumedAt tells how far the coroutine has come.
  Coroutine Waiter() {
    co_await WaitForSeconds{0.5f};
    resumedAt.push_back(world().time());
    co_await WaitForFrame{};
    resumedAt.push_back(world().time());
  }
  void Start() override { startCoroutine(Waiter()); }
};
void WaitProbe::reflect(TypeBuilder<WaitProbe>&) {}

// Built on the first call and then handed as a const reference to each World in these tests,
// including the two that live side by side in TwoWorldsInOneProcessAreIndependent.
const TypeRegistry& types() {
  static const TypeRegistry r = [] {
    TypeRegistry t;
    t.add<Transform>().add<Probe>().add<WaitProbe>();
    return t;
  }();
  return r;
}

struct Fixture : ::testing::Test {
  std::vector<std::string> journal;  // outlives the World, whose teardown still sends hooks
  World w{types()};
  // The journal is attached only after addComponent returns, so hooks sent during that call go
  // unrecorded. Tests that want to see Awake deactivate the object first and activate it once the
  // probe is set up.
  Probe* probe(GameObject* o, const std::string& label) {
    auto* p = o->addComponent<Probe>();
    p->journal = &journal;
    p->label = label;
    return p;
  }
};

}  // namespace

TEST_F(Fixture, HooksRunInTheDocumentedOrder) {
  GameObject* a = w.createObject("A");
  a->setActive(false);
  probe(a, "a");
  a->setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  journal.clear();
  w.step(0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
  journal.clear();
  a->setActive(false);
  // A frame on an inactive object must leave no entry, and activating it again sends OnEnable
  // without a second Awake. The list below would show either mistake.
  w.step(0.1f);
  a->setActive(true);
  // Sends no hook by itself: the object lives on until the end of the next step.
  w.destroy(a);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
  journal.clear();
  w.step(0.1f);  // still updates this frame, goes away at its end
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(w.find("A"), nullptr);
}

TEST_F(Fixture, AwakeWaitsForFirstActivationAndStartForEnabling) {
  GameObject* a = w.createObject("A");
  a->setActive(false);
  Probe* p = probe(a, "a");
  // The object and the component have separate switches. Awake needs only the object to be active,
  // while OnEnable, Start and Update need both to be on.
  p->setEnabled(false);
  w.step(0.1f);
  EXPECT_TRUE(journal.empty());
  a->setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake"}));
  w.step(0.1f);
  EXPECT_EQ(p->updates, 0);
  p->setEnabled(true);
  w.step(0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(Fixture, ComponentsAddedDuringAFrameStartNextFrame) {
  class Spawner : public Probe {};
  GameObject* a = w.createObject("A");
  Probe* p = probe(a, "a");
  // Uses up a's Start, so that only b still has one due in the frame under test.
  w.step(0.1f);
  // Added between frames: starts in the next frame, before its first Update.
  Probe* q = probe(w.createObject("B"), "b");
  journal.clear();
  w.step(0.1f);
  // Hooks go phase by phase across all objects, not object by object: the outstanding Start, then
  // both Updates, then both LateUpdates, with a before b as they were created.
  EXPECT_EQ(journal, (std::vector<std::string>{"b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  EXPECT_EQ(p->updates, 2);
  EXPECT_EQ(q->updates, 1);
}

TEST_F(Fixture, AHookThatThrowsIsLoggedOnceAndTheFrameGoesOn) {
  GameObject* a = w.createObject("A");
  Probe* bad = probe(a, "a");
  bad->throwInUpdate = true;
  Probe* good = probe(w.createObject("B"), "b");
  // The bad probe runs first in each frame, so the good one reaches 3 updates only if the throw
  // does not cut the frame short. Three throws must give a single error entry.
  for (int i = 0; i < 3; ++i) w.step(0.1f);
  EXPECT_EQ(good->updates, 3);
  EXPECT_EQ(bad->updates, 3);
  int errors = 0;
  for (auto& e : w.log().entries())
    if (e.level == LogLevel::Error) {
      ++errors;
      // The entry has to name both the object's path and the component type, so the source can be
      // found from the log alone.
      EXPECT_NE(e.text.find("/A"), std::string::npos);
      EXPECT_NE(e.text.find("Probe"), std::string::npos);
    }
  EXPECT_EQ(errors, 1);
}

TEST_F(Fixture, FindByNamePathAndTagSeesActiveObjectsOnly) {
  GameObject* ui = w.createObject("UI");
  GameObject* pain = w.createObject("Pain", ui);
  GameObject* m1 = w.createObject("M");
  GameObject* m2 = w.createObject("M");
  m1->setTag("monster");
  m2->setTag("monster");
  EXPECT_EQ(w.find("UI/Pain"), pain);
  EXPECT_EQ(w.find("/UI/Pain"), pain);
  // A leading slash anchors the path at the top level, and Pain sits below UI.
  EXPECT_EQ(w.find("/Pain"), nullptr);
  EXPECT_EQ(w.findGameObjectsWithTag("monster").size(), 2u);
  // Pain is not switched off itself; an inactive parent is enough to hide it from find.
  ui->setActive(false);
  EXPECT_EQ(w.find("Pain"), nullptr);
  EXPECT_EQ(w.findPath("/UI/Pain"), pain);  // inactive included
  EXPECT_EQ(ui->transform().find("Pain"), &pain->transform());
  // The index counts same-named siblings from 0, so the second M is M[1], and path() gives back
  // the form that findPath accepts.
  EXPECT_EQ(w.findPath("/M[1]"), m2);
  EXPECT_EQ(m2->path(), "/M[1]");
  m1->setActive(false);
  EXPECT_EQ(w.findWithTag("monster"), m2);
  // The inactive m1 still bears the old name, so find("M") comes back empty only if the rename
  // took effect and inactive objects are skipped.
  m2->setName("N");
  EXPECT_EQ(w.find("M"), nullptr);
  EXPECT_EQ(w.find("N"), m2);
}

TEST_F(Fixture, CloneRemapsReferencesInsideTheCopy) {
  GameObject* root = w.createObject("Root");
  GameObject* child = w.createObject("Child", root);
  GameObject* outside = w.createObject("Outside");
  Probe* p = probe(root, "r");
  // Three kinds of reference are set up: to an object inside the copied tree, to a component
  // inside it, and from the child to an object outside it.
  p->other = child;
  p->value = 7;
  Probe* q = probe(child, "c");
  p->otherProbe = q;
  q->other = outside;
  GameObject* copy = w.instantiate(*root, Vec3(1, 2, 3), Quat::identity());
  auto* cp = copy->getComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->value, 7);
  // References within the tree must lead to the copy's own child, not the original's; the one
  // leading outside keeps its target.
  EXPECT_EQ(cp->other.get(), copy->children()[0]);
  EXPECT_EQ(cp->otherProbe.get(), copy->children()[0]->getComponent<Probe>());
  EXPECT_EQ(copy->children()[0]->getComponent<Probe>()->other.get(), outside);
  EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
}

TEST_F(Fixture, DestroyedObjectsLeaveReferencesEmpty) {
  GameObject* a = w.createObject("A");
  Ref<GameObject> r(a);
  // Unlike destroy(), this takes effect without a step, so the reference is empty at once.
  w.destroyImmediate(a);
  EXPECT_FALSE(r);
  EXPECT_THROW(r->name(), MissingReference);
  GameObject* b = w.createObject("B");  // may reuse the slot; the old handle stays empty
  EXPECT_FALSE(r);
  EXPECT_TRUE(Ref<GameObject>(b));
}

TEST_F(Fixture, TimeScaleZeroFreezesDelayedDestroyAndWaits) {
  GameObject* a = w.createObject("A");
  auto* wp = a->addComponent<WaitProbe>();
  GameObject* doomed = w.createObject("Doomed");
  w.destroy(doomed, 1.0f);
  w.setTimeScale(0);
  // Unscaled, this would be 10 s, well past the 1 s delay and the 0.5 s wait. With the scale at 0
  // neither may run out.
  for (int i = 0; i < 100; ++i) w.step(0.1f);
  EXPECT_NE(w.find("Doomed"), nullptr);
  EXPECT_TRUE(wp->resumedAt.empty());
  w.setTimeScale(1);
  // Five frames of 0.1 s make up the 0.5 s wait, and one more serves WaitForFrame. The last six
  // bring the total to 1.2 s, past the 1 s delay.
  for (int i = 0; i < 5; ++i) w.step(0.1f);
  ASSERT_EQ(wp->resumedAt.size(), 1u);
  w.step(0.1f);
  ASSERT_EQ(wp->resumedAt.size(), 2u);
  for (int i = 0; i < 6; ++i) w.step(0.1f);
  EXPECT_EQ(w.find("Doomed"), nullptr);
}

TEST_F(Fixture, CoroutinesStopWhenTheirObjectIsDeactivated) {
  GameObject* a = w.createObject("A");
  auto* wp = a->addComponent<WaitProbe>();
  // Lets Start launch the coroutine; otherwise the empty list below would prove nothing. The 20
  // frames that follow cover 2 s, four times the wait.
  w.step(0.1f);
  a->setActive(false);
  for (int i = 0; i < 20; ++i) w.step(0.1f);
  EXPECT_TRUE(wp->resumedAt.empty());
}

TEST_F(Fixture, OperationsAndFieldsThroughReflection) {
  GameObject* a = w.createObject("A");
  Probe* p = probe(a, "a");
  p->value = 1;
  EXPECT_EQ(w.invoke(*a, "Probe.add", {2, 3}), Json(6));
  w.invoke(*a, "Probe.bump", {});
  EXPECT_EQ(p->value, 2);
  // A missing argument, an unknown operation and an argument of the wrong type are all reported as
  // the same exception type.
  EXPECT_THROW(w.invoke(*a, "Probe.add", {2}), FieldError);
  EXPECT_THROW(w.invoke(*a, "Probe.nothing", {}), FieldError);
  EXPECT_THROW(w.invoke(*a, "Probe.add", {"x", 3}), FieldError);
  // Probe::reflect does not list "enabled", so finding it shows that the lookup reaches beyond the
  // fields a type registers itself.
  const FieldInfo* f = p->typeInfo().findField("enabled");
  ASSERT_NE(f, nullptr);
  LoadContext ctx(w, a);
  f->set(*p, false, ctx);
  EXPECT_FALSE(p->enabled());
  // Object references travel as path strings: set resolves the path to the object, get writes it
  // back, and a path that leads nowhere throws.
  p->typeInfo().findField("other")->set(*p, "/A", ctx);
  EXPECT_EQ(p->other.get(), a);
  EXPECT_EQ(p->typeInfo().findField("other")->get(*p), Json("/A"));
  EXPECT_THROW(p->typeInfo().findField("other")->set(*p, "/Nope", ctx), FieldError);
}

TEST(Random, DrawsIncludeBothEnds) {
  // The fixed seed makes the run repeatable. Integer draws must hit both 1 and 3, while float
  // draws need only stay within their bounds.
  Random r(42);
  bool lo = false, hi = false;
  for (int i = 0; i < 10000; ++i) {
    int v = r.range(1, 3);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 3);
    lo |= v == 1;
    hi |= v == 3;
    float f = r.range(2.0f, 5.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 5.0f);
  }
  EXPECT_TRUE(lo && hi);
  Random a(7), b(7);
  EXPECT_EQ(a.range(0, 1000000), b.range(0, 1000000));
}

// Two devices in one process share nothing: objects, clocks, random sources and logs are
// their own.
TEST(Worlds, TwoWorldsInOneProcessAreIndependent) {
  World a(types(), 5), b(types(), 5);
  GameObject* ua = a.createObject("UI");
  ua->setTag("Player");
  EXPECT_EQ(b.find("UI"), nullptr);
  EXPECT_EQ(b.findWithTag("Player"), nullptr);
  a.setTimeScale(0);
  a.step(0.5f);
  b.step(0.5f);
  // Both worlds were stepped by 0.5 s, but only b's clock moved, because the zero time scale
  // belongs to a.
  EXPECT_EQ(a.time(), 0);
  EXPECT_EQ(b.time(), 0.5f);
  EXPECT_EQ(a.random().range(0, 1 << 30), b.random().range(0, 1 << 30));  // same seed, own streams
  a.random().range(0, 10);
  a.log().info("only in a");
  EXPECT_FALSE(b.log().contains("only in a"));
  a.prefs().setInt("Kill", 3);
  // An absent key reads as 0, so this shows that the 3 stored in a did not reach b.
  EXPECT_EQ(b.prefs().getInt("Kill"), 0);
  Ref<GameObject> r(ua);
  b.createObject("Other");
  EXPECT_EQ(r.get(), ua);
}
