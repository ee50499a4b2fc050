/*
 * Gives network tests a set of simulated devices that talk through one in-process hub, and a way
 * to observe what reaches each. SetUp makes the hub, so it has to run before device(), which
 * builds a world, attaches a client to the hub and loads a scene. enterRoom then takes the client
 * through connection and lobby into a room. Nothing advances by itself: requests are answered as
 * step() or stepUntil() runs the worlds, after which tests read the probes and the service log.
 */
#pragma once
// Devices in one process on the embedded host: Worlds with a network client each, all on one
// LocalHub, stepped together frame by frame. NetProbe is a component made for these tests: it
// records the network's callbacks, takes remote calls of each policy and streams a value.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "net/Client.h"
#include "net/LocalHub.h"
#include "tests/support/TestWorld.h"

namespace outpost::net::test {

class NetProbe : public Behaviour, public NetworkCallbacks, public StreamObserver {
  OUTPOST_COMPONENT(NetProbe, Behaviour)
 public:
  // Written by both remote calls and the stream, whereas calls goes up only for Any, Mine and
  // Boss; a test can thus tell a call's arrival from a streamed update.
  int value = 0;
  int calls = 0;
  std::string lastText;
  std::vector<std::string> events;

  void Any(int v) { value = v, ++calls; }
  void Mine(int v) { value = v, ++calls; }
  void Boss(std::string t) { lastText = t, ++calls; }
  void Plain(int v) { value = v; }

  void OnConnectedToMaster() override { events.push_back("connected"); }
  void OnJoinedLobby() override { events.push_back("lobby"); }
  void OnLeftLobby() override { events.push_back("left lobby"); }
  void OnDisconnected(const std::string&) override { events.push_back("disconnected"); }
  void OnRoomListUpdate() override { events.push_back("rooms"); }
  void OnCreateRoomFailed(int, const std::string&) override { events.push_back("create failed"); }
  void OnJoinRoomFailed(int, const std::string&) override { events.push_back("join failed"); }
  void OnJoinedRoom() override { events.push_back("room"); }
  void OnLeftRoom() override { events.push_back("left room"); }
  void OnPlayerEnteredRoom(const NetPlayer& p) override { events.push_back("entered " + std::to_string(p.actor)); }
  void OnPlayerLeftRoom(const NetPlayer& p) override { events.push_back("left " + std::to_string(p.actor)); }
  void OnMasterClientSwitched(const NetPlayer& p) override { events.push_back("master " + std::to_string(p.actor)); }
  // One function serves both directions: the writing side sends its value, the reading side
  // overwrites its own, so a change made on a copy lasts only until the next update read.
  void OnSerializeNetworkView(NetStream& s) override {
    if (s.isWriting()) s.send(Value(static_cast<int32_t>(value)));
    else s.receive(value);
  }
  bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

inline void NetProbe::reflect(TypeBuilder<NetProbe>& b) {
  b.field("value", &NetProbe::value).field("calls", &NetProbe::calls);
  b.op("Any", &NetProbe::Any).networked(NetPolicy::AnyMember);
  b.op("Mine", &NetProbe::Mine).networked(NetPolicy::Owner);
  b.op("Boss", &NetProbe::Boss).networked(NetPolicy::Master);
  // Registered without networked(), so it has no remote policy and rpc("Plain") is refused.
  b.op("Plain", &NetProbe::Plain);
}

// Built once on first use and shared, so the hub's policies and every device's come from the same
// registrations.
inline const TypeRegistry& netTestTypes() {
  static const TypeRegistry types = [] {
    TypeRegistry r;
    registerEngineTypes(r);
    registerNetTypes(r);
    r.add<NetProbe>();
    return r;
  }();
  return types;
}

struct Device {
  std::unique_ptr<World> world;
  Client* client = nullptr;
  // Looked up afresh on each call, so it follows level changes; the current scene must have a
  // "/Screen" object carrying a NetProbe.
  NetProbe* probe() const { return world->findPath("/Screen")->getComponent<NetProbe>(); }
};

class NetFixture : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the devices go before the fixture releases its hold
  // on the hub.
  std::shared_ptr<LocalHub> hub;
  std::vector<std::string> serviceLog;
  // Held by pointer so that a Device& from device() stays valid when later devices make the vector
  // grow.
  std::vector<std::unique_ptr<Device>> devices;

  void SetUp() override {
    hub = std::make_shared<LocalHub>(OperationPolicies::fromRegistry(netTestTypes()), 5,
                                     [this](const std::string& l) { serviceLog.push_back(l); });
  }

  Device& device(const std::string& name, const std::string& scene = "lobby") {
    auto d = std::make_unique<Device>();
    d->world = std::make_unique<World>(netTestTypes(), devices.size() + 1);
    EngineOptions o;
    o.contentRoot = outpost::test::sourcePath("tests/net/fixtures");
    installEngine(*d->world, o);
    d->client = &installNet(*d->world, hub->factory(), OperationPolicies::fromRegistry(netTestTypes()));
    d->client->setPlayerName(name);
    EXPECT_TRUE(d->world->require<SceneLoader>().load(scene).ok);
    devices.push_back(std::move(d));
    return *devices.back();
  }
  void step(int n = 1) {
    // Every device takes one frame, in creation order, before any takes the next; step(60 * 12) is
    // 12 simulated seconds.
    for (int i = 0; i < n; ++i)
      for (auto& d : devices) d->world->step(1.0f / 60);
  }
  // Steps until `done` holds, at most `limit` frames; false when it never did.
  template <class F>
  bool stepUntil(F done, int limit = 600) {
    // Tests the condition before stepping, so one that already holds costs no frame; the default
    // 600 frames are 10 simulated seconds.
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      step();
    }
    return done();
  }
  bool logged(const std::string& part) const {
    for (auto& l : serviceLog)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Connected, in the lobby, then in the room `room` (created by the first to come).
  void enterRoom(Device& d, const std::string& room, bool create) {
    ASSERT_TRUE(d.client->connect());
    ASSERT_TRUE(stepUntil([&] { return d.client->inLobby(); }));
    if (create) ASSERT_TRUE(d.client->createRoom(room, {}));
    else ASSERT_TRUE(d.client->joinRoom(room));
    // Being in the room is not enough: a joiner may still be loading the room's level, so wait for
    // that too.
    ASSERT_TRUE(stepUntil([&] { return d.client->inRoom() && !d.world->sceneLoadPending(); }));
  }
};

}  // namespace outpost::net::test
