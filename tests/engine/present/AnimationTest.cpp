/*
 * Exercises keyframed clip playback on a small world that is stepped with chosen frame times, so a
 * pose can be worked out by hand from the keys. The fixture loads clip tables through the
 * reflected field setter, starts clips with Play, advances the world and then reads the door's
 * local transform. Clip time moves with the world's steps, so a check on a pose must follow the
 * right number of steps. Later tests cover the state machine's record of states and the bounded
 * history that remembers plays.
 */
#include <gtest/gtest.h>

#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using test::makeWorld;
using test::steps;

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Sets a field as a scene file would; returns the error text, empty on success.
std::string setField(Component& c, const char* field, const Json& value) {
  // The setter reports a bad value by throwing FieldError. Turning that into text lets one helper
  // serve both the accepted and the refused tables.
  try {
    LoadContext ctx(c.world(), &c.gameObject());
    c.typeInfo().findField(field)->set(c, value, ctx);
    return "";
  } catch (const FieldError& e) {
    return e.what();
  }
}

// A door that slides 4 m along x in 1 s and turns 90° in the second half.
const Json kDoorClips = Json::parse(R"({
  "open": {"length": 1, "keys": [
    {"t": 0, "position": [0, 0, 0]},
    {"t": 0.5, "rotation": [0, 0, 0]},
    {"t": 1, "position": [4, 0, 0], "rotation": [0, 90, 0]}]},
  "spin": {"length": 1, "loop": true, "keys": [{"t": 0, "position": [0, 1, 0]}, {"t": 1, "position": [0, 2, 0]}]}
})");

// Plays the door's clip from its Update on frame 2.
class PlayOnFrameTwo : public Behaviour {
  OUTPOST_COMPONENT(PlayOnFrameTwo, Behaviour)
 public:
  // Must be set before the world reaches frame 2, because Update dereferences it there.
  Animation* a = nullptr;
  void Update() override {
    if (world().frameCount() == 2) a->Play("open");
  }
};
void PlayOnFrameTwo::reflect(TypeBuilder<PlayOnFrameTwo>&) {}

class ClipPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    w = makeWorld();
    GameObject* root = w->createObject("Root");
    // The parent stands away from the origin so that local and world positions differ and a mix-up
    // of the two shows.
    root->transform().setPosition({10, 0, 0});
    door = w->createObject("Door", root);
    anim = door->addComponent<Animation>();
    // A fatal failure here keeps the test body from running against a component without its clips.
    ASSERT_EQ(setField(*anim, "clips", kDoorClips), "");
    anim->clip = "open";
  }
  Vec3 local() const { return door->transform().localPosition(); }
  float yaw() const { return door->transform().localEulerAngles().y; }

  std::unique_ptr<World> w;
  GameObject* door = nullptr;
  Animation* anim = nullptr;
};

TEST_F(ClipPlayer, KeysMoveTheObjectOverTheClipLengthAndPlaybackEnds) {
  // Starts away from the clip's first key, so the check below passes only if Play itself writes
  // the pose.
  door->transform().setLocalPosition({7, 7, 7});
  EXPECT_TRUE(anim->Play());
  expectNear(local(), {0, 0, 0});  // the first pose shows at once
  EXPECT_TRUE(anim->isPlaying("open"));

  steps(*w, 1, 0.25f);
  // The middle key has no position, so x runs straight from 0 at t = 0 to 4 at t = 1: a quarter of
  // the way gives 1. The yaw stays 0 up to its first key at 0.5.
  expectNear(local(), {1, 0, 0});
  EXPECT_NEAR(yaw(), 0, 1e-3f);
  steps(*w, 1, 0.25f);  // middle
  expectNear(local(), {2, 0, 0});
  steps(*w, 1, 0.25f);
  // At 0.75 s the rotation is half way between its keys at 0.5 (0°) and 1 (90°).
  EXPECT_NEAR(yaw(), 45, 1e-2f);
  EXPECT_TRUE(anim->isPlaying());
  steps(*w, 1, 0.25f);  // end
  expectNear(local(), {4, 0, 0});
  EXPECT_NEAR(yaw(), 90, 1e-2f);
  expectNear(door->transform().position(), {14, 0, 0});  // keys are local
  EXPECT_FALSE(anim->isPlaying());
  // The name of the clip outlives its playback, so currentClip does not tell whether anything is
  // running.
  EXPECT_EQ(anim->currentClip(), "open");

  steps(*w, 3, 0.25f);  // an ended clip holds its last pose
  expectNear(local(), {4, 0, 0});
}

TEST_F(ClipPlayer, TimeScaleZeroAndDisablingHoldThePose) {
  anim->Play();
  steps(*w, 1, 0.25f);
  w->setTimeScale(0);
  // Ten frames would be 2.5 s, well past the clip's end, if the time scale were ignored.
  steps(*w, 10, 0.25f);
  expectNear(local(), {1, 0, 0});
  EXPECT_TRUE(anim->isPlaying());

  w->setTimeScale(1);
  anim->setEnabled(false);
  steps(*w, 10, 0.25f);
  expectNear(local(), {1, 0, 0});
  anim->setEnabled(true);
  // Time goes on from 0.25 s, where disabling left it, to 0.5 s, hence x = 2.
  steps(*w, 1, 0.25f);
  expectNear(local(), {2, 0, 0});
}

TEST_F(ClipPlayer, PlayDuringUpdateStartsTimeOnTheNextFrame) {
  door->transform().setLocalPosition({7, 7, 7});
  door->addComponent<PlayOnFrameTwo>()->a = anim;
  // Play is called inside the second step. That step shows the first pose but adds no clip time,
  // and the third step brings the first 0.25 s.
  steps(*w, 2, 0.25f);
  expectNear(local(), {0, 0, 0});
  steps(*w, 1, 0.25f);
  expectNear(local(), {1, 0, 0});
}

TEST_F(ClipPlayer, LoopingClipWrapsAndReplayRestarts) {
  anim->Play("spin");
  steps(*w, 5, 0.25f);  // 1.25 s into a 1 s loop
  // 1.25 s wraps to 0.25 s, so y is 1 + 0.25.
  expectNear(local(), {0, 1.25f, 0});
  EXPECT_TRUE(anim->isPlaying("spin"));
  EXPECT_FALSE(anim->isPlaying("open"));

  anim->Play("open");
  steps(*w, 1, 0.5f);
  // A new clip counts from zero: 0.5 s gives x = 2, whereas carrying over the 0.25 s of "spin"
  // would give 3.
  expectNear(local(), {2, 0, 0});
}

TEST_F(ClipPlayer, HistoryRecordsEveryPlayAskedForAndUnknownClipsWarn) {
  anim->Play();
  anim->Play("spin");
  EXPECT_FALSE(anim->Play("close"));
  EXPECT_TRUE(anim->isPlaying("spin"));  // the unknown clip leaves the running one alone
  EXPECT_TRUE(w->log().contains("has no clip \"close\""));
  // Play without a name is recorded under the default clip's name, and a request for an unknown
  // clip is recorded although it returned false.
  EXPECT_EQ(anim->played(), (std::vector<std::string>{"open", "spin", "close"}));
  EXPECT_EQ(anim->history().takeUnread(), (std::vector<std::string>{"open", "spin", "close"}));
  anim->Play("open");
  // Taking the unread entries marks them as read, so just the newest play comes back, while
  // played() keeps the whole list.
  EXPECT_EQ(anim->history().takeUnread(), (std::vector<std::string>{"open"}));

  // Through reflection, as bindings and the console call it.
  EXPECT_EQ(w->invoke(*door, "Animation.Play", {}), Json(true));
  EXPECT_EQ(w->invoke(*door, "Animation.Play", {"spin"}), Json(true));
  EXPECT_EQ(anim->typeInfo().findField("isPlaying")->get(*anim), Json(true));

  door->setActive(false);
  EXPECT_FALSE(anim->Play("open"));
  // On an inactive object the request is refused and leaves no entry, unlike the request for an
  // unknown clip.
  EXPECT_EQ(anim->played().back(), "spin");
}

TEST_F(ClipPlayer, PlayAutomaticallyStartsTheDefaultClip) {
  GameObject* o = w->createObject("Auto");
  auto* a = o->addComponent<Animation>();
  ASSERT_EQ(setField(*a, "clips", kDoorClips), "");
  a->clip = "spin";
  a->playAutomatically = true;
  // The component joined an already active object before the flag was set, so nothing has started
  // yet.
  EXPECT_FALSE(a->isPlaying());
  o->setActive(false);
  o->setActive(true);  // the object wakes: the default clip starts
  EXPECT_TRUE(a->isPlaying("spin"));
  steps(*w, 1, 0.25f);
  a->setEnabled(false);
  a->setEnabled(true);  // enabling again resumes rather than restarts
  EXPECT_FLOAT_EQ(a->time(), 0.25f);
}

TEST_F(ClipPlayer, ClipTablesRoundTripAndBadTablesAreRefusedWhole) {
  const Json printed = anim->typeInfo().findField("clips")->get(*anim);
  EXPECT_EQ(printed["open"]["length"], 1.0);
  EXPECT_EQ(printed["open"]["keys"].size(), 3u);
  // A channel that a key leaves out stays absent when printed. Writing it as zeros would pin the
  // door to the origin at 0.5 s on reloading.
  EXPECT_FALSE(printed["open"]["keys"][1].contains("position"));
  EXPECT_EQ(setField(*anim, "clips", printed), "");

  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"([1, 2])", "expected an object"},
      {R"({"a": 3})", "\"a\": expected {length, keys}"},
      {R"({"a": {"length": -1}})", "\"a\".length: must not be negative"},
      {R"({"a": {"length": "1"}})", "\"a\".length: expected a number"},
      {R"({"a": {"speed": 1}})", "\"a\": unknown key \"speed\""},
      {R"({"a": {"keys": [{"position": [0, 0, 0]}]}})", "\"a\".keys[0]: missing \"t\""},
      {R"({"a": {"keys": [{"t": 0, "position": [0, 0]}]}})", "\"a\".keys[0].position: expected [x, y, z]"},
      // Colour keys belong to the state machine's parts; a clip moves only its own transform.
      {R"({"a": {"keys": [{"t": 0, "color": [1, 1, 1]}]}})", "\"a\".keys[0]: unknown key \"color\""},
      {R"({"a": {"length": 1, "keys": [{"t": 2}]}})", "lies beyond the length"},
      {R"({"a": {"loop": 1}})", "\"a\".loop: expected a bool"},
  };
  for (const auto& c : cases) {
    const std::string err = setField(*anim, "clips", Json::parse(c.json));
    EXPECT_NE(err.find(c.error), std::string::npos) << c.json << " -> " << err;
  }
  // The two clips are "open" and "spin" from the last accepted table.
  EXPECT_EQ(anim->clips.size(), 2u);  // nothing of a refused table was kept

  // Keys out of order are sorted; a missing length is the last key's time.
  ASSERT_EQ(setField(*anim, "clips", Json::parse(R"({"b": {"keys": [{"t": 2, "position": [2, 0, 0]},
                                                                   {"t": 0, "position": [0, 0, 0]}]}})")),
            "");
  EXPECT_FLOAT_EQ(anim->clips.at("b").length, 2);
  // Between the sorted keys at 0 and 2 s, x equals the time, so 0.5 s gives 0.5.
  expectNear(*anim->clips.at("b").positionAt(0.5f), {0.5f, 0, 0});
}

TEST(StateMachine, RecordsStatesInOrderThroughCodeAndReflection) {
  auto w = makeWorld();
  GameObject* o = w->createObject("Player");
  auto* a = o->addComponent<Animator>();
  EXPECT_EQ(a->state(), "");
  a->Play("Pistol_wait");
  w->invoke(*o, "Animator.Play", {"Pistol_ready_fire"});
  // Entering the current state again counts as a new entry, so the name appears twice in the
  // record.
  a->Play("Pistol_ready_fire");
  EXPECT_EQ(a->state(), "Pistol_ready_fire");
  EXPECT_EQ(a->typeInfo().findField("state")->get(*a), Json("Pistol_ready_fire"));
  EXPECT_TRUE(a->typeInfo().findField("state")->readOnly);
  EXPECT_EQ(a->played(), (std::vector<std::string>{"Pistol_wait", "Pistol_ready_fire", "Pistol_ready_fire"}));

  steps(*w, 4, 0.25f);
  // Four frames of 0.25 s since the last Play; the next Play sets the state's time back to zero.
  EXPECT_FLOAT_EQ(a->stateTime(), 1.0f);
  a->Play("DIE");
  EXPECT_FLOAT_EQ(a->stateTime(), 0.0f);
}

TEST(PlayRecord, KeepsTheMostRecentEntries) {
  PlayHistory<int> h;
  // Records ten values more than fit. The oldest ten, 0 to 9, drop out, so the front is 10 and the
  // last is capacity + 9. Unread entries are bound by the same limit.
  for (int i = 0; i < static_cast<int>(PlayHistory<int>::kCapacity) + 10; ++i) h.record(i);
  EXPECT_EQ(h.size(), PlayHistory<int>::kCapacity);
  EXPECT_EQ(h.all().front(), 10);
  auto unread = h.takeUnread();
  EXPECT_EQ(unread.size(), PlayHistory<int>::kCapacity);
  EXPECT_EQ(unread.back(), static_cast<int>(PlayHistory<int>::kCapacity) + 9);
  EXPECT_TRUE(h.takeUnread().empty());
}

}  // namespace
}  // namespace outpost
