/*
 * Checks how an audio source keeps time for its clip and one-shots, and what the audio system
 * lists as sounding voices. No real sound is needed: clips are just a name and a length, and
 * stepping the world runs them down. Requests made on the source show up in two places, the voices
 * for as long as they sound and the histories after they end. The tests also fix how disabling,
 * deactivating and clamping the volume affect playback.
 */
#include <gtest/gtest.h>

#include "engine/present/AudioSource.h"
#include "engine/present/AudioSystem.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using test::makeWorld;
using test::steps;

AudioClipRef clipOf(const std::string& name, float length) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->length = length;
  return c;
}

class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    w = makeWorld();
    GameObject* o = w->createObject("Speaker");
    o->transform().setPosition({1, 2, 3});
    src = o->addComponent<AudioSource>();
  }
  // Asks the world's audio system for its current list, so a copy taken before a step must be
  // fetched again after it.
  std::vector<AudioVoice> voices() const { return w->require<AudioSystem>().voices(); }

  std::unique_ptr<World> w;
  AudioSource* src = nullptr;
};

TEST_F(Audio, NonLoopingClipStopsAfterItsLengthOfFrameTime) {
  src->clip = clipOf("shot", 1.0f);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  steps(*w, 3, 0.25f);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_FLOAT_EQ(src->time(), 0.75f);
  w->setTimeScale(0);  // paused: the clip does not run out
  steps(*w, 10, 0.25f);
  EXPECT_TRUE(src->isPlaying());
  w->setTimeScale(1);
  steps(*w, 1, 0.25f);
  // 0.75 s + 0.25 s reaches the length exactly, and reaching it already ends the clip.
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(voices().empty());
}

TEST_F(Audio, EmptyClipEndsOnTheNextFrameAndLoopsRunOn) {
  src->clip = clipOf("missing", 0);
  src->Play();
  // Even a clip of zero length counts as playing until the next step, so code that tests isPlaying
  // right after Play sees it start.
  EXPECT_TRUE(src->isPlaying());
  steps(*w, 1, 0.25f);
  EXPECT_FALSE(src->isPlaying());

  src->clip = clipOf("hum", 1.0f);
  src->loop = true;
  src->Play();
  steps(*w, 5, 0.25f);
  EXPECT_TRUE(src->isPlaying());
  // 1.25 s into a 1 s loop wraps to 0.25 s.
  EXPECT_FLOAT_EQ(src->time(), 0.25f);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(Audio, OneShotsAreRecordedAndSoundOverTheClip) {
  src->clip = clipOf("music", 10);
  src->setVolume(0.5f);
  src->Play();
  src->PlayOneShot(clipOf("step", 0.5f), 0.8f);
  src->PlayOneShot(clipOf("book", 2.0f), 100.5f);
  src->PlayOneShot(AudioClipRef{}, 1);  // nothing to play

  auto v = voices();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(assetName(v[0].clip), "music");
  EXPECT_FALSE(v[0].oneShot);
  EXPECT_FLOAT_EQ(v[0].volume, 0.5f);
  // A one-shot's volume is the source's volume times its own scale: 0.5 × 0.8 = 0.4. For the book
  // 0.5 × 100.5 = 50.25, which is cut to 1.
  EXPECT_FLOAT_EQ(v[1].volume, 0.4f);
  EXPECT_FLOAT_EQ(v[2].volume, 1.0f);  // an oversized scale is limited at the mixer's input
  EXPECT_FLOAT_EQ(v[1].position.z, 3);

  steps(*w, 1, 0.5f);  // the step ends, the book still sounds
  v = voices();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(assetName(v[1].clip), "book");
  EXPECT_FLOAT_EQ(v[1].time, 0.5f);

  const auto shots = src->oneShotHistory().takeUnread();
  // The null clip left no entry. The scale is kept as asked for, 100.5, not as limited for the
  // voice.
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].clip, "step");
  EXPECT_FLOAT_EQ(shots[0].volumeScale, 0.8f);
  EXPECT_EQ(shots[1].clip, "book");
  EXPECT_FLOAT_EQ(shots[1].volumeScale, 100.5f);
  EXPECT_TRUE(src->oneShotHistory().takeUnread().empty());

  // By clip name through reflection: the store lacks it, so a silent clip of that name plays.
  w->invoke(src->gameObject(), "AudioSource.PlayOneShot", {"pain_1", 1.0});
  EXPECT_EQ(src->oneShotHistory().takeUnread().at(0).clip, "pain_1");
  // Reading the unread entries does not shorten the full list, and one-shots stay out of played().
  EXPECT_EQ(src->oneShots().size(), 3u);
  EXPECT_EQ(src->played(), (std::vector<std::string>{"music"}));

  src->Stop();  // stops the one-shots too
  EXPECT_TRUE(voices().empty());
}

TEST_F(Audio, DisabledOrInactiveSourcePlaysNothingAndDisablingStopsIt) {
  src->clip = clipOf("hum", 5);
  src->Play();
  src->setEnabled(false);
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  src->PlayOneShot(clipOf("beep", 1), 1);
  src->gameObject().setActive(false);
  src->setEnabled(true);
  // The source is enabled again but its object is still inactive, and either one is enough to
  // refuse a play. Refused plays and one-shots are not recorded, so the count stays at the first
  // Play.
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->played().size(), 1u);
  EXPECT_TRUE(src->oneShots().empty());
  EXPECT_TRUE(voices().empty());

  // With playOnAwake the clip comes back whenever the source does.
  src->playOnAwake = true;
  src->gameObject().setActive(true);
  EXPECT_TRUE(src->isPlaying());
  // The automatic start is recorded like a call to Play.
  EXPECT_EQ(src->played().size(), 2u);
}

TEST_F(Audio, VolumeIsClampedAndReflected) {
  const FieldInfo* f = src->typeInfo().findField("volume");
  LoadContext ctx(*w, &src->gameObject());
  // Values inside 0 to 1 pass unchanged; 1.7 is cut to 1 and -2 to 0, through the reflected setter
  // as well.
  for (auto [in, out] : std::vector<std::pair<float, float>>{{0.3f, 0.3f}, {1.7f, 1.0f}, {-2.0f, 0.0f}}) {
    f->set(*src, in, ctx);
    EXPECT_FLOAT_EQ(src->volume(), out) << in;
  }
  // A field without a setter is read-only to reflection.
  EXPECT_FALSE(src->typeInfo().findField("isPlaying")->set);
}

}  // namespace
}  // namespace outpost
