// The room's shared generators, countdown, helicopter countdown and finale, with several
// devices in one process on the embedded host.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "engine/present/AudioSource.h"
#include "engine/present/Animation.h"
#include "game/mission/Final.h"
#include "net/Wire.h"
#include "tests/game/mission/RoomFixture.h"

namespace outpost::test {
namespace {

class Room : public RoomLevel {
 protected:
  // The station's last percent of work, from the player of `by` standing at it; restored on
  // every device in the room.
  void finishStation(Device& by, int k) {
    place(by, stationSpot(k));
    for (auto& d : devices)
      if (d->client->inRoom()) station(*d, k).status = 99.5f;
    work(by, k, true);
    ASSERT_TRUE(stepUntil([&] {
      for (auto& d : devices)
        if (d->client->inRoom() && !station(*d, k).complite) return false;
      return true;
    }, 120)) << "station " << k << ": " << station(by, k).status << " % ready " << station(by, k).ready << " worker " << (station(by, k).Player ? station(by, k).Player->path() : "none");
  }
  bool hums(Device& d, int k) { return station(d, k).getComponent<AudioSource>()->enabled(); }
};

TEST_F(Room, StationWorkAdvancesTwoPointsASecondAndRestoresTheStationForTheRoom) {
  room({"A", "B"});
  Device &a = dev(0), &b = dev(1);
  place(b, stationSpot(2));
  // Every device takes the player who walked in as the station's player and hub.
  for (auto& d : devices) {
    EXPECT_EQ(station(*d, 2).Player.get(), &playerOf(*d, b)) << d->name;
    EXPECT_EQ(hubOf(*d, b).generator_number, 4) << d->name;
    EXPECT_EQ(hubOf(*d, b).take_now, 4) << d->name;
  }
  work(b, 2, true);
  step(2);
  EXPECT_TRUE(station(a, 2).ready);

  seconds(25);
  for (auto& d : devices) EXPECT_NEAR(station(*d, 2).status, 50, 0.2) << d->name;
  EXPECT_EQ(hubOf(b, b).G_text->text, "50%");
  EXPECT_EQ(progress(a).ready_generate, 0);
  EXPECT_EQ(progress(a).gererate_time, 180) << "no countdown before the first restoration";

  // 50 s of work from 0 %: restored everywhere, counted once, and the countdown starts at the
  // holder's 180 s plus 120.
  seconds(25);
  ASSERT_TRUE(stepUntil([&] { return station(a, 2).complite && station(b, 2).complite; }, 30));
  step(1);
  for (auto& d : devices) {
    EXPECT_EQ(progress(*d).ready_generate, 1) << d->name;
    EXPECT_NEAR(progress(*d).gererate_time, 300, 0.1) << d->name;
    EXPECT_TRUE(hums(*d, 2)) << d->name;
    EXPECT_TRUE(clock(*d).enabled()) << d->name;
    EXPECT_EQ(clock(*d).text, "04:60 | 1 / 4") << d->name;
  }
  // The work is over: the hub of the worker got its buttons back.
  EXPECT_FALSE(hubOf(b, b).G_text->enabled());

  seconds(10.5f);
  for (auto& d : devices) EXPECT_EQ(clock(*d).text, "04:49 | 1 / 4") << d->name;

  // A late percentage of the restored station switches its hum off; it stays restored.
  station(b, 2).getComponent<net::NetworkView>()->rpc("UpdateGenerator", {97.0f});
  step(2);
  EXPECT_TRUE(station(a, 2).complite);
  EXPECT_FALSE(hums(a, 2));
  EXPECT_EQ(progress(a).ready_generate, 1);
}

TEST_F(Room, EachStationAddsTwoMinutesAndTimeRunningOutRestartsAtTwoMinutes) {
  room({"A", "B"});
  Device &a = dev(0), &b = dev(1);
  finishStation(b, 1);
  step(2);
  // With 30 s left, a restoration raises the time to 150 s.
  progress(a).gererate_time = 30;
  finishStation(b, 3);
  step(2);
  for (auto& d : devices) {
    EXPECT_EQ(progress(*d).ready_generate, 2) << d->name;
    EXPECT_NEAR(progress(*d).gererate_time, 150, 0.5) << d->name;
  }

  // Time runs out on the master; every device resets through its update_gen.
  progress(a).gererate_time = 0.5f;
  seconds(1);
  for (auto& d : devices) {
    const Settings_Generators& h = progress(*d);
    EXPECT_EQ(h.ready_generate, 0) << d->name;
    EXPECT_EQ(h.gererate_time, 120) << d->name;
    EXPECT_EQ(h.generate_time_s, 120) << d->name;
    EXPECT_EQ(h.generate_sec, 59) << d->name;
    for (int k = 1; k <= 4; ++k) {
      EXPECT_FALSE(station(*d, k).complite) << d->name << " station " << k;
      EXPECT_EQ(station(*d, k).status, 0) << d->name << " station " << k;
    }
    EXPECT_TRUE(hums(*d, 1)) << "the hum is not switched off";
    EXPECT_FALSE(clock(*d).enabled()) << d->name << ": the countdown is hidden when it has run out";
  }
  seconds(2);
  EXPECT_EQ(progress(b).gererate_time, 120) << "no countdown runs before the next restoration";

  // The next restoration starts again at 240 s.
  finishStation(b, 4);
  step(2);
  for (auto& d : devices) {
    EXPECT_EQ(progress(*d).ready_generate, 1) << d->name;
    EXPECT_NEAR(progress(*d).gererate_time, 240, 0.2) << d->name;
  }
}

TEST_F(Room, FourStationsThenTheLaptopTheHelicopterCountdownAndTheFinaleOnEveryDevice) {
  room({"A", "B"});
  Device &a = dev(0), &b = dev(1);
  // Reporting before the generators are restored shows the objective to the reporter only.
  place(b, laptopSpot());
  EXPECT_TRUE(hubOf(b, b).text_mission->enabled());
  EXPECT_FALSE(laptop(b).mission_complete);
  place(b, stationSpot(1));
  EXPECT_FALSE(hubOf(b, b).text_mission->enabled());

  for (int k = 1; k <= 4; ++k) finishStation(k % 2 ? a : b, k);
  step(2);
  for (auto& d : devices) {
    EXPECT_TRUE(progress(*d).generate_complete) << d->name;
    EXPECT_FALSE(clock(*d).enabled()) << d->name;
  }

  // B reports: every device runs the dialogue on its own player's hub.
  place(b, laptopSpot());
  step(2);
  for (auto& d : devices) {
    ASSERT_TRUE(laptop(*d).mission_complete) << d->name;
    EXPECT_TRUE(hubOf(*d, *d).text_mission->enabled()) << d->name;
    EXPECT_EQ(hubOf(*d, *d).text_mission->text, "You: Headquarters, can you hear me? Reception.") << d->name;
  }

  // The distress call at 27 s: the helicopter's 180 s on every device, its clock shown.
  seconds(28);
  for (auto& d : devices) {
    EXPECT_TRUE(laptop(*d).dialog) << d->name;
    EXPECT_TRUE(progress(*d).operation_sos) << d->name;
    EXPECT_NEAR(progress(*d).gererate_time, 180, 1.5) << d->name;
    EXPECT_TRUE(clock(*d).enabled()) << d->name;
  }
  seconds(60);
  for (auto& d : devices) EXPECT_EQ(clock(*d).text.substr(0, 3), "01:") << d->name << ": " << clock(*d).text;
  EXPECT_NEAR(progress(a).gererate_time, progress(b).gererate_time, 2 * kDt);

  // The helicopter arrives: the boss and the finale's helicopter on every device.
  ASSERT_TRUE(stepUntil([&] { return !progress(a).operation_sos && !progress(b).operation_sos; }, 130 * 60));
  step(2);
  for (auto& d : devices) {
    World& w = *d->world;
    EXPECT_TRUE(w.findPath("/Boss")->activeSelf()) << d->name;
    EXPECT_TRUE(w.findPath("/Vertolet")->activeSelf()) << d->name;
    EXPECT_FALSE(w.findPath("/Vertolet/Start_Camera")->activeSelf()) << d->name;
    EXPECT_TRUE(w.findPath("/Vertolet")->getComponent<Animation>()->isPlaying("scene_2")) << d->name;
    EXPECT_FALSE(laptop(*d).dialog) << d->name;
    EXPECT_GE(laptop(*d).time, 35) << d->name;
    EXPECT_FALSE(clock(*d).enabled()) << d->name;
    EXPECT_EQ(hubOf(*d, *d).text_mission->text, " Helicopter: I can’t land while this huge creature is nearby.") << d->name;
  }
  // Walking onto the pad during the second dialogue does nothing.
  place(a, padSpot());
  EXPECT_FALSE(a.world->findPath("/End_UI")->activeSelf());
  place(a, stationSpot(1));

  seconds(22);
  for (auto& d : devices) EXPECT_TRUE(laptop(*d).dialog) << d->name;

  // A boards: gone from every device, and on his own device the final screen takes over.
  GameObject &aOnA = playerOf(a, a), &aOnB = playerOf(b, a);
  place(a, padSpot());
  step(2);
  EXPECT_TRUE(a.world->findPath("/End_UI")->activeSelf());
  EXPECT_TRUE(a.world->findPath("/End_Camera")->activeSelf());
  EXPECT_TRUE(a.world->findPath("/Vertolet")->getComponent<Animation>()->isPlaying("scene_end"));
  EXPECT_FALSE(aOnA.activeSelf());
  EXPECT_FALSE(aOnB.activeSelf());
  EXPECT_FALSE(b.world->findPath("/End_UI")->activeSelf());
  EXPECT_TRUE(playerOf(b, b).activeSelf());
}

// The master leaves for good: the generators are the room's, so they stay with their progress.
TEST_F(Room, ALaterMasterDoesNotCreateTheGeneratorsAgainAndTakesOverTheCountdown) {
  room({"A", "B", "C"});
  Device &a = dev(0), &b = dev(1), &c = dev(2);
  finishStation(b, 1);
  step(2);
  ASSERT_TRUE(a.client->leaveRoom());
  ASSERT_TRUE(stepUntil([&] { return b.client->isMasterClient() && c.client->masterActor() == b.client->localActor(); }));
  // A member joining now sees the one generators group too.
  start(join("D"));
  Device& d = dev(3);
  ASSERT_TRUE(stepUntil([&] { return holder(d) != nullptr; }));
  step(30);
  for (Device* x : {&b, &c, &d}) EXPECT_EQ(x->world->findGameObjectsWithTag("Generator").size(), 1u) << x->name;

  const float before = progress(c).gererate_time;
  seconds(2);
  EXPECT_NEAR(progress(c).gererate_time, before - 2, 0.1) << "B drives the countdown now";
  EXPECT_NEAR(progress(d).gererate_time, progress(b).gererate_time, 2 * kDt);
  finishStation(c, 2);
  step(2);
  for (Device* x : {&b, &c, &d}) EXPECT_EQ(progress(*x).ready_generate, 2) << x->name;
}

TEST_F(Room, AMemberCannotSendTheMastersProgressCalls) {
  room({"A", "B"});
  Device &a = dev(0), &b = dev(1);
  finishStation(b, 1);
  step(2);
  auto* view = progress(b).getComponent<net::NetworkView>();
  const float time = progress(a).gererate_time;
  // Refused by the member's own client: it neither runs nor goes out.
  EXPECT_FALSE(view->rpc("update_gen", {1.0f, 1.0f, 4}));
  EXPECT_FALSE(view->rpc("update_relay", {4, 1}));
  EXPECT_FALSE(view->rpc("update_final", {-1.0f, 1.0f, 4}));
  EXPECT_EQ(progress(b).ready_generate, 1);
  EXPECT_FALSE(progress(b).generate_complete);

  // Forged on the wire by another member of the room: the service drops it.
  Bot forger = bot();
  forger.put(net::Call{static_cast<uint32_t>(view->viewID()), "update_gen", {1.0f, 1.0f, int32_t(4)}});
  step(3);
  EXPECT_TRUE(logged("the master-only call 'update_gen'"));
  EXPECT_NEAR(progress(a).gererate_time, time - 6 * kDt, 0.05);
  EXPECT_FALSE(progress(a).generate_complete);
  EXPECT_FALSE(progress(b).generate_complete);
}

// A service that takes every call from anybody: the receivers still refuse the progress calls
// of a member who is not the master client.
class LaxRoom : public Room {
 protected:
  void SetUp() override {
    Room::SetUp();
    net::OperationPolicies lax;
    for (const auto& [name, type] : productTypes().all())
      for (const auto& op : type->ops) {
        if (op.network == NetPolicy::Local) continue;
        const bool progressCall = op.name == "update_gen" || op.name == "update_relay" || op.name == "update_final";
        lax.add(op.name, progressCall ? NetPolicy::AnyMember : op.network);
      }
    ownService = std::make_shared<net::LocalHub>(lax, 5, [](const std::string&) {});
  }
};

TEST_F(LaxRoom, TheReceiverRefusesAProgressCallFromAMember) {
  room({"A", "B"});
  Device &a = dev(0), &b = dev(1);
  Bot forger = bot();
  const uint32_t id = static_cast<uint32_t>(progress(a).getComponent<net::NetworkView>()->viewID());
  forger.put(net::Call{id, "update_gen", {1.0f, 1.0f, int32_t(4)}});
  forger.put(net::Call{id, "update_relay", {int32_t(4), int32_t(1)}});
  step(3);
  for (Device* d : {&a, &b}) {
    EXPECT_FALSE(progress(*d).generate_complete) << d->name;
    EXPECT_EQ(progress(*d).ready_generate, 0) << d->name;
    EXPECT_TRUE(deviceLogged(*d, "network: refused 'update_gen' from actor 3")) << d->name;
  }
}

// Under 5 % loss and 100 +- 30 ms delay every member shows what the master had at most one
// refresh ago (the master's update of a frame plus the way there). A member that restored a
// station itself counts it before the master has heard of it; it is the master's again once
// its word has gone there and the master's update come back.
TEST_F(Room, ProgressEqualOnAllDevicesWithinOneRefreshUnderLossAndDelay) {
  room({"A", "B", "C"});
  host->hub().setFaults({0.05, 100, 30});
  Device& a = dev(0);
  // One way, device to device: the delay and jitter twice (to the service, from it), and a
  // frame each for the send at the end of the sender's frame, the receiver's poll at the start
  // of its next and the embedded host's clock.
  const int window = static_cast<int>(std::ceil(2 * 0.13 / kDt)) + 3;
  std::deque<std::pair<float, int>> master;  // the master's (time, count) of the last frames
  auto seenByMaster = [&](const Settings_Generators& h) {
    for (auto& [t, n] : master)
      if (std::abs(t - h.gererate_time) < 1e-4f && n == h.ready_generate) return true;
    return false;
  };
  place(dev(1), stationSpot(1));
  place(dev(2), stationSpot(2));
  work(dev(1), 1, true);
  work(dev(2), 2, true);
  // The worker's percentage reaches the master that much later.
  const float statusSlack = generate::kOnlineRatePerSecond * window * kDt;
  std::vector<int> apart(devices.size(), 0);  // frames a member has shown other values
  int compared = 0, longestApart = 0;
  for (int frame = 0; frame < 75 * 60; ++frame) {
    step();
    master.emplace_back(progress(a).gererate_time, progress(a).ready_generate);
    if (master.size() > static_cast<size_t>(window)) master.pop_front();
    for (size_t i = 1; i < devices.size(); ++i) {
      const Settings_Generators& h = progress(dev(i));
      apart[i] = seenByMaster(h) ? 0 : apart[i] + 1;
      longestApart = std::max(longestApart, apart[i]);
      ASSERT_LE(apart[i], 2 * window) << dev(i).name << " at frame " << frame << ": " << h.gererate_time << " s, count "
                                  << h.ready_generate << "; the master: " << progress(a).gererate_time << " s, count "
                                  << progress(a).ready_generate;
      ++compared;
      for (int k = 1; k <= 2; ++k)
        if (!station(a, k).complite) ASSERT_NEAR(station(dev(i), k).status, station(a, k).status, statusSlack) << frame;
    }
  }
  EXPECT_EQ(compared, 2 * 75 * 60);
  EXPECT_GT(longestApart, 0) << "the delay showed";
  for (auto& d : devices) {
    EXPECT_EQ(progress(*d).ready_generate, 2) << d->name;
    EXPECT_NEAR(progress(*d).gererate_time, progress(a).gererate_time, window * kDt) << d->name;
    EXPECT_TRUE(station(*d, 1).complite && station(*d, 2).complite) << d->name;
  }
}

}  // namespace
}  // namespace outpost::test
