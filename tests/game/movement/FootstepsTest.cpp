// Footsteps: a step sound every `Speed` seconds while the player walks on the ground faster than
// 1 unit a second, from the special stretch's set while `derevo` is on; the stretch's end
// volumes switch the sounds, the formation follower and whom the squad follows.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/present/AudioSource.h"
#include "game/movement/Shagi_derevo.h"
#include "game/movement/shagi.h"
#include "game/squad/AIMain.h"
#include "game/squad/AIPos.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {
namespace {

// Moves its controller at a set velocity each frame, pressed down onto the ground.
class Walker : public Behaviour {
  OUTPOST_COMPONENT(Walker, Behaviour)
 public:
  Vec3 velocity{};
  void Update() override {
    const float dt = world().deltaTime();
    getComponent<CharacterController>()->Move((velocity + Vec3{0, -4, 0}) * dt);
  }
};
void Walker::reflect(TypeBuilder<Walker>&) {}

class Footsteps : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.125f;  // exact in binary; the step interval is 0.5 s, 4 frames

  std::unique_ptr<World> w = makeWorld();
  GameObject* player = nullptr;
  Walker* walker = nullptr;
  shagi* steps = nullptr;
  AudioSource* voice = nullptr;

  void SetUp() override {
    GameObject* ground = w->createObject("Ground");
    ground->setStatic(true);
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->size = {400, 1, 400};
    player = makePlayer("Player", {0, 0.9f, 0});
    steps = player->getComponent<shagi>();
    walker = player->getComponent<Walker>();
    voice = player->getComponent<AudioSource>();
  }

  GameObject* makePlayer(const std::string& name, Vec3 at) {
    GameObject* p = w->createObject(name);
    p->setTag("Player");
    p->transform().setPosition(at);
    auto* cc = p->addComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = 1.8f;
    p->addComponent<Walker>();
    auto* source = p->addComponent<AudioSource>();
    auto* s = p->addComponent<shagi>();
    s->controller = cc;
    s->fonMusic = source;
    s->Speed = 0.5f;
    for (const char* c : {"step_a", "step_b", "step_c"}) s->Shagi.push_back(w->resources().clip(c));
    for (const char* c : {"wood_a", "wood_b"}) s->MostWater.push_back(w->resources().clip(c));
    return p;
  }

  std::vector<std::string> clips;  // of the steps stepFrames saw
  // The frames (from 1) in which a step started during `frames` frames.
  std::vector<uint64_t> stepFrames(int frames) {
    const size_t before = voice->oneShots().size();
    const uint64_t start = w->frameCount();
    steps_(frames);
    std::vector<uint64_t> out;
    const auto all = voice->oneShots();
    for (size_t i = before; i < all.size(); ++i) {
      out.push_back(all[i].frame - start);
      clips.push_back(all[i].clip);
    }
    return out;
  }
  void steps_(int n) { outpost::test::steps(*w, n, kDt); }
};
TEST_F(Footsteps, StepsOnlyAbove1UnitASecondOnTheGroundAtTheirOwnInterval) {
  struct Case {
    float speed;
    bool airborne;
    size_t steps;  // in 4 s: one every 0.5 s whatever the speed, or none
  };
  for (Case c : {Case{0, false, 0}, Case{0.9f, false, 0}, Case{2, false, 8}, Case{9, false, 8}, Case{3, true, 0}}) {
    SCOPED_TRACE(c.speed);
    walker->velocity = {c.speed, 0, 0};
    player->transform().setPosition({0, c.airborne ? 30.f : 0.9f, 0});
    steps_(2);  // settle on the ground, or start falling
    clips.clear();
    const auto frames = stepFrames(32);
    ASSERT_EQ(frames.size(), c.steps);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], 4u);
    for (const auto& clip : clips) EXPECT_EQ(clip.rfind("step_", 0), 0u) << clip;
    steps_(8);  // let the last wait run out
  }
}

TEST_F(Footsteps, TheStretchPlaysItsOwnStepsAndSwitchesWhomTheSquadFollows) {
  auto mateObject = [&](const std::string& name) {
    GameObject* o = w->createObject(name);
    o->addComponent<AIMain>()->setEnabled(false);  // only its follow target matters here
    return o;
  };
  GameObject* mates[] = {mateObject("John"), mateObject("Mike"), mateObject("Doni")};
  GameObject* aip = w->createObject("AIP");
  auto* follower = aip->addComponent<AIPos>();
  follower->setEnabled(false);  // as if the stretch had been entered before
  GameObject* target = w->createObject("TargetAIFriends");
  target->transform().setPosition({0, 0, 60});
  auto volume = [&](const std::string& name, bool derevo, float z) {
    GameObject* v = w->createObject(name);
    v->transform().setPosition({0, 1, z});
    auto* box = v->addComponent<BoxCollider>();
    box->size = {4, 3, 1};
    box->isTrigger = true;
    auto* sd = v->addComponent<Shagi_derevo>();
    sd->derevo = derevo;
    sd->John = mates[0];
    sd->Mike = mates[1];
    sd->Doni = mates[2];
    sd->TargetAIFriends = target;
    sd->Player = player;
  };
  volume("In", false, 10);
  volume("Out", true, 30);
  GameObject* other = makePlayer("Walker", {0, 0.9f, -20});  // tagged "Player", named otherwise

  struct Case {
    GameObject* who;
    float z;
    bool derevo;  // of the player's steps afterwards
    bool followerOn;
    GameObject* squadTarget;
  };
  // The same volume twice sets the same state twice; only the object named "Player" counts.
  for (Case c : {Case{player, 10, true, false, target}, Case{player, 20, true, false, target},
                 Case{player, 10, true, false, target}, Case{player, 30, false, true, player},
                 Case{other, 10, false, true, player}, Case{player, 30, false, true, player}}) {
    SCOPED_TRACE(c.who->name() + " at " + std::to_string(c.z));
    player->transform().setPosition({0, 0.9f, 0});
    other->transform().setPosition({0, 0.9f, -20});
    steps_(1);  // out of every volume
    c.who->transform().setPosition({0, 0.9f, c.z});
    steps_(1);
    EXPECT_EQ(steps->derevo, c.derevo);
    EXPECT_EQ(follower->enabled(), c.followerOn);
    for (GameObject* m : mates) EXPECT_EQ(m->getComponent<AIMain>()->player.get(), c.squadTarget) << m->name();
  }

  // On the stretch the steps come from its own set.
  player->transform().setPosition({0, 0.9f, 10});
  steps_(1);
  ASSERT_TRUE(steps->derevo);
  player->transform().setPosition({5, 0.9f, 0});
  walker->velocity = {3, 0, 0};
  clips.clear();
  const auto frames = stepFrames(16);
  ASSERT_EQ(frames.size(), 4u);
  for (const auto& clip : clips) EXPECT_EQ(clip.rfind("wood_", 0), 0u) << clip;
}

}  // namespace
}  // namespace outpost::test
