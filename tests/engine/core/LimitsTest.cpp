// What game code may ask of a World in one frame, and a scene teardown that leaves nothing
// behind even when the objects' own hooks create more while it runs.
#include <gtest/gtest.h>

#include "engine/core/Core.h"

using namespace outpost;

namespace {

// Copies `original` `copies` times in each Update.
class Copier : public Behaviour {
  OUTPOST_COMPONENT(Copier, Behaviour)
 public:
  GameObject* original = nullptr;
  int copies = 0;
  int made = 0;
  void Update() override {
    for (int i = 0; i < copies; ++i) {
      world().instantiate(*original);
      ++made;
    }
  }
};
void Copier::reflect(TypeBuilder<Copier>&) {}

// Leaves an "Ash" object behind when it is destroyed.
class Phoenix : public Behaviour {
  OUTPOST_COMPONENT(Phoenix, Behaviour)
 public:
  void OnDestroy() override { world().createObject("Ash"); }
};
void Phoenix::reflect(TypeBuilder<Phoenix>&) {}

const TypeRegistry& types() {
  static const TypeRegistry r = [] {
    TypeRegistry t;
    t.add<Transform>().add<Copier>().add<Phoenix>();
    return t;
  }();
  return r;
}

int limitLines(const Log& log) {
  int n = 0;
  for (const auto& e : log.entries()) n += e.text.rfind("limit reached: ", 0) == 0;
  return n;
}

TEST(WorldLimits, ObjectsCreatedInOneFrameStopAtTheLimitWithOneLogLine) {
  World w(types());
  GameObject* proto = w.createPrototype("Box", "Box");
  for (int i = 0; i < 99; ++i) w.createObject("Part", proto);  // 100 objects a copy
  std::vector<Copier*> copiers;
  for (const char* n : {"A", "B"}) {
    auto* c = w.createObject(n)->addComponent<Copier>();
    c->original = proto;
    c->copies = 80;  // 16,000 objects asked for in one frame by the two
    copiers.push_back(c);
  }
  const size_t perFrame = limits::kMaxCreatedPerFrame / 100;
  w.step(1.0f / 60);
  EXPECT_EQ(copiers[0]->made + copiers[1]->made, static_cast<int>(perFrame));
  EXPECT_EQ(w.findAll("Box").size(), perFrame);
  EXPECT_EQ(limitLines(w.log()), 1);
  EXPECT_TRUE(w.log().contains("objects created in one frame; 'Box' not copied"));

  // The next frame may create as many again.
  w.step(1.0f / 60);
  EXPECT_EQ(w.findAll("Box").size(), 2 * perFrame);
  EXPECT_EQ(limitLines(w.log()), 2);
  EXPECT_THROW(w.instantiate(*proto), LimitReached);  // between frames the count goes on
}

TEST(WorldLimits, ClearingTakesWhatHooksCreateMeanwhileAndKeepsFindRight) {
  World w(types());
  for (int i = 0; i < 50; ++i) w.createObject("Bird")->addComponent<Phoenix>();
  GameObject* nest = w.createObject("Nest");
  for (int i = 0; i < 20; ++i) w.createObject("Bird", nest)->addComponent<Phoenix>();
  w.clearScene();
  EXPECT_TRUE(w.allObjects().empty());
  EXPECT_TRUE(w.roots().empty());
  EXPECT_EQ(w.find("Ash"), nullptr);
  EXPECT_EQ(w.find("Bird"), nullptr);
  EXPECT_TRUE(w.findGameObjectsWithTag("Untagged").empty());

  // The indexes were dropped whole; new objects index as before.
  GameObject* a = w.createObject("Bird");
  GameObject* b = w.createObject("Bird");
  a->watchPose();  // as a collider does: only watched objects go on the moved list
  b->watchPose();
  std::vector<GameObject*> moved;
  w.takeMoved(moved);
  a->transform().setLocalPosition({1, 0, 0});
  b->transform().setLocalPosition({2, 0, 0});
  w.destroyImmediate(a);
  EXPECT_EQ(w.find("Bird"), b);
  EXPECT_EQ(w.findGameObjectsWithTag("Untagged").size(), 1u);
  w.takeMoved(moved);
  EXPECT_EQ(moved, std::vector<GameObject*>{b});  // the destroyed one left the list
}

}  // namespace
