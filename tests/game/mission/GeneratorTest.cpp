// Generator stations and the restoration countdown on the arena's player and hub.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "engine/ui/Graphic.h"
#include "game/mission/Stations.h"
#include "tests/game/mission/StationFixture.h"

namespace outpost::test {
namespace {

TEST(CountdownText, MinutesSecondsAndCountWithHalvesToEven) {
  struct Case {
    float left;
    int restored;
    const char* text;
  } cases[] = {
      {125.2f, 1, "02:05 | 1 / 4"},
      {299.75f, 1, "04:60 | 1 / 4"},  // the last half second of a minute reads 60
      {599.75f, 2, "09:60 | 2 / 4"},
      {65.5f, 2, "01:06 | 2 / 4"},    // a half: to the even neighbour, up here
      {64.5f, 3, "01:04 | 3 / 4"},    // and down here
      {60.5f, 3, "01:00 | 3 / 4"},
      {59.5f, 1, "00:60 | 1 / 4"},
      {9.5f, 1, "00:10 | 1 / 4"},
      {10.5f, 1, "00:10 | 1 / 4"},
      {9.4f, 1, "00:09 | 1 / 4"},
      {0.4f, 3, "00:00 | 3 / 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(countdownText(c.left, c.restored), c.text) << c.left;
  EXPECT_EQ(percentText(40.2f), "40%");
  EXPECT_EQ(percentText(12.5f), "12%");
  EXPECT_EQ(percentText(13.5f), "14%");
}

class Generators : public StationLevel {
 protected:
  void SetUp() override { load(); }
  Text& countdown() const { return *obj("/UI/Countdown").getComponent<Text>(); }
  Text& percent() const { return *obj("/UI/Generators").getComponent<Text>(); }
  AudioSource& humOf(int k) const {
    const std::string n = std::to_string(k);
    return *obj("/gerador2/Generate_" + n + "/0" + n).getComponent<AudioSource>();
  }
  // Walks the player into station k and presses take.
  void startWork(int k) {
    placePlayer(k, true);
    step(2);
    ASSERT_EQ(hub().take_now, station(k).generate_n) << "station " << k;
    hub().take();
  }
};

TEST_F(Generators, CountdownStartsAtTheFirstRestorationAndReadsLikeTheClock) {
  struct Case {
    float seconds;
    const char* first;
  } cases[] = {{300, "04:60 | 1 / 4"}, {600, "09:60 | 1 / 4"}};
  for (const auto& c : cases) {
    hub().gererate_time = c.seconds;
    hub().ready_generate = 0;
    step(10);
    EXPECT_FLOAT_EQ(hub().gererate_time, c.seconds) << "no countdown before a restoration";
    hub().ready_generate = 1;
    step(1);
    EXPECT_EQ(countdown().text, c.first);
    EXPECT_TRUE(countdown().enabled());
  }
  // At a fractional second and at exactly half seconds, through the frame (0.25 s frames are
  // exact in binary).
  struct Frame {
    float before;
    const char* text;
  } frames[] = {{125.45f, "02:05 | 1 / 4"}, {65.75f, "01:06 | 1 / 4"}, {64.75f, "01:04 | 1 / 4"}};
  for (const auto& f : frames) {
    hub().gererate_time = f.before;
    step(1, 0.25f);
    EXPECT_EQ(countdown().text, f.text) << f.before;
  }
}

TEST_F(Generators, WorkingFacesTheMachineAndRestoresAfterThirtyThreeSeconds) {
  auto& anim = *obj("/Player").getComponent<Animator>();
  anim.history().takeUnread();
  startWork(1);
  EXPECT_TRUE(station(1).ready);
  EXPECT_EQ(anim.history().takeUnread(), std::vector<std::string>{"Pistol_gen_on"});
  EXPECT_FALSE(walk().enabled() || look().enabled());
  EXPECT_FALSE(active("/UI/Ready") || active("/UI/Take"));
  EXPECT_TRUE(active("/UI/Cal"));
  step(60);
  EXPECT_NEAR(station(1).status, 3, 0.01);
  EXPECT_EQ(percent().text, "3%");
  // Turned to face the machine's point, and the look's yaw written from that turn.
  Transform& player = obj("/Player").transform();
  const Vec3 toFace = obj("/gerador2/Generate_1/Face").transform().position() - player.position();
  EXPECT_GT(Vec3::dot(player.forward(), toFace.normalized()), 0.999f);
  EXPECT_FLOAT_EQ(look().spot, 24 + 100 * player.localRotation().y);
  EXPECT_FALSE(humOf(1).enabled());
  // 100 % after 33 1/3 s of work: restored, humming, counted, and the player free again.
  step(1935);  // 2000 frames of work make 100 % (give or take the float sum)
  EXPECT_FALSE(station(1).complite);
  step(10);
  EXPECT_TRUE(station(1).complite);
  EXPECT_FALSE(station(1).ready);
  EXPECT_GE(station(1).status, 100);
  EXPECT_TRUE(humOf(1).enabled() && humOf(1).isPlaying());
  EXPECT_EQ(hub().ready_generate, 1);
  EXPECT_FALSE(percent().enabled());
  EXPECT_TRUE(walk().enabled() && look().enabled());
  EXPECT_TRUE(active("/UI/Ready"));
  EXPECT_FALSE(active("/UI/Cal") || active("/UI/Take"));
  EXPECT_EQ(anim.history().takeUnread().back(), "Pistol_gen_off");
  // A restored station offers nothing when the player comes back.
  placePlayer(1, false);
  step(2);
  hub().take_now = 0;
  placePlayer(1, true);
  step(2);
  EXPECT_EQ(hub().take_now, 0);
  EXPECT_FALSE(active("/UI/Take"));
}

TEST_F(Generators, LeavingPartWayKeepsTheProgressAndTheWalkStaysOffUntilCancel) {
  startWork(2);
  step(800);  // 13 1/3 s: 40 %
  EXPECT_NEAR(station(2).status, 40, 0.05);
  placePlayer(2, false);
  step(2);
  EXPECT_FALSE(station(2).ready);
  EXPECT_EQ(hub().take_now, 0);  // the leave code 7 was taken at once
  EXPECT_TRUE(active("/UI/Ready"));
  EXPECT_FALSE(active("/UI/Take"));
  EXPECT_FALSE(percent().enabled());
  EXPECT_FALSE(walk().enabled() || look().enabled()) << "leaving does not give the walk back";
  const float kept = station(2).status;
  step(120);
  EXPECT_FLOAT_EQ(station(2).status, kept);
  hub().Cancel();
  EXPECT_TRUE(walk().enabled() && look().enabled());
  EXPECT_FALSE(active("/UI/Cal"));
  // Back in: the kept percentage shows and the work resumes from it.
  placePlayer(2, true);
  step(2);
  EXPECT_EQ(hub().take_now, 4);
  EXPECT_EQ(percent().text, "40%");
  EXPECT_TRUE(percent().enabled());
  hub().take();
  step(60);
  EXPECT_NEAR(station(2).status, kept + 3, 0.02);
}

TEST_F(Generators, TimeRunningOutWithThreeRestoredResetsEveryStation) {
  for (int k = 1; k <= 3; ++k) {
    station(k).complite = true;
    station(k).status = 100.5f;
    humOf(k).setEnabled(true);
  }
  station(4).status = 55;
  hub().ready_generate = 3;
  hub().gererate_time = 0.01f;
  step(1);
  EXPECT_EQ(hub().ready_generate, 0);
  EXPECT_FLOAT_EQ(hub().gererate_time, 300);
  EXPECT_FALSE(countdown().enabled());
  for (int k = 1; k <= 4; ++k) {
    EXPECT_FALSE(station(k).complite) << k;
    EXPECT_EQ(station(k).status, 0) << k;
  }
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(humOf(k).enabled()) << "the hum stays on " << k;
  // The countdown stays off until the next restoration, which starts a fresh 300 s.
  step(30);
  EXPECT_FLOAT_EQ(hub().gererate_time, 300);
}

TEST_F(Generators, FourthRestorationWithOneSecondLeftCompletesThePhase) {
  for (int k = 1; k <= 3; ++k) station(k).complite = true;
  hub().ready_generate = 3;
  hub().gererate_time = 1.0f + 3 * kDt;
  startWork(4);
  station(4).status = 99.99f;
  step(3);
  EXPECT_TRUE(station(4).complite);
  EXPECT_EQ(hub().ready_generate, 4);
  EXPECT_TRUE(hub().generate_complete);
  EXPECT_FALSE(countdown().enabled());
  const float left = hub().gererate_time;
  EXPECT_GT(left, 0.9f);
  step(120);
  EXPECT_FALSE(countdown().enabled());
  EXPECT_FLOAT_EQ(hub().gererate_time, left) << "the countdown is over for the level";
  EXPECT_TRUE(hub().generate_complete);
}

// Completion always hands the hub the first station's leave code; a level without that station
// still frees the player and gets its buttons back.
TEST_F(Generators, RestoringWithoutStationOneStillFreesThePlayer) {
  obj("/gerador2/Generate_1").setActive(false);
  startWork(3);
  station(3).status = 99.99f;
  step(2);
  EXPECT_TRUE(station(3).complite);
  EXPECT_EQ(hub().ready_generate, 1);
  EXPECT_FALSE(station(3).ready);
  EXPECT_TRUE(walk().enabled() && look().enabled());
  EXPECT_TRUE(active("/UI/Ready"));
  EXPECT_FALSE(active("/UI/Cal") || active("/UI/Take"));
  for (const auto& e : world->log().entries()) EXPECT_EQ(e.text.find("no generator station"), std::string::npos) << e.text;
}

}  // namespace
}  // namespace outpost::test
