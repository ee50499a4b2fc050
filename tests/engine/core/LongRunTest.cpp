// A long session must not grow the World: the log, the play records, hook-failure records and the
// object store stay bounded however many frames run, even when nobody reads the log (the window).
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"

using namespace outpost;

namespace {

// Every frame: a log line, a one-shot, a state played, a short-lived child whose Update fails,
// and a coroutine that ends a few frames later: the churn of waves of monsters.
class Churn : public Behaviour {
  OUTPOST_COMPONENT(Churn, Behaviour)
 public:
  bool failing = false;
  Ref<GameObject> missing;
  Coroutine Short() { co_await WaitForSeconds{0.05f}; }
  void Update() override {
    if (failing) missing->name();  // empty reference: throws, logged once per component
    world().log().info("frame " + std::to_string(world().frameCount()));
    getComponent<AudioSource>()->PlayOneShot("shot", 1);
    getComponent<Animator>()->Play(world().frameCount() % 2 ? "walking" : "Attack");
    GameObject* child = world().createObject("Child", &gameObject());
    child->addComponent<Churn>()->failing = true;
    child->addComponent<AudioSource>();
    child->addComponent<Animator>();
    world().destroy(child, 0.1f);
    startCoroutine(Short());
  }
};
void Churn::reflect(TypeBuilder<Churn>&) {}

const TypeRegistry& types() {
  static const TypeRegistry r = [] {
    TypeRegistry t;
    registerEngineTypes(t);
    t.add<Churn>();
    return t;
  }();
  return r;
}

}  // namespace

TEST(LongRun, HundredThousandFramesKeepEveryBufferBounded) {
  World w(types(), 7);
  EngineOptions o;
  installEngine(w, o);
  GameObject* root = w.createObject("Root");
  root->addComponent<AudioSource>();
  auto* anim = root->addComponent<Animator>();
  auto* src = root->getComponent<AudioSource>();
  root->addComponent<Churn>();

  size_t objectsAt1k = 0;
  for (int i = 0; i < 100000; ++i) {
    w.step(1.0f / 60);
    if (i == 1000) objectsAt1k = w.objectCount();
  }
  EXPECT_EQ(w.log().entries().size(), Log::kCapacity);
  EXPECT_GT(w.log().droppedUnread(), 0u);
  // Each frame logs its line and one child's failure: the newest lines are the last frame's.
  const auto& kept = w.log().entries();
  EXPECT_TRUE(kept.back().text == "frame 100000" || kept[kept.size() - 2].text == "frame 100000");
  // Children live 0.1 s = 6 frames; the store holds the same few whatever the frame count.
  EXPECT_EQ(w.objectCount(), objectsAt1k);
  EXPECT_LE(w.objectCount(), 10u);
  EXPECT_LE(w.runningCoroutines(), 5u);
  EXPECT_LE(anim->played().size(), 512u);
  EXPECT_LE(src->oneShots().size(), 512u);
  // The console's read gives the kept lines written since the last read, newest last.
  auto fresh = w.log().takeNew();
  ASSERT_EQ(fresh.size(), Log::kCapacity);
  EXPECT_EQ(fresh.back().text, kept.back().text);
  w.step(1.0f / 60);
  auto next = w.log().takeNew();
  ASSERT_EQ(next.size(), 2u);
  EXPECT_TRUE(next[0].text == "frame 100001" || next[1].text == "frame 100001");
}
