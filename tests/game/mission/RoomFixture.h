#pragma once
// Several devices in one process on the embedded host, each playing a small networked level:
// the game's own networked player, generators, laptop, helicopters, boss, extraction and
// final screen (content/multiplayer/), a ground, and a session starter that creates each
// member's player and, on the master, the generators; no monsters.
// Devices are stepped together with a fixed frame time; `net fault`'s loss and delay come
// from the hub's seeded faults.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneLoader.h"
#include "engine/ui/Graphic.h"
#include "game/mission/Mission.h"
#include "game/mission/Settings_Generators.h"
#include "game/mission/generate.h"
#include "game/player/UIControl.h"
#include "net/Network.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {

inline std::string roomLevel() {
  return R"({"format": 1, "name": "room_fixture",
  "include": ["multiplayer/player.json", "multiplayer/generators.json", "multiplayer/mission.json"],
  "templates": {"NoSpawner": {"name": "NoSpawner", "components": [{"type": "NetworkView"}]}},
  "objects": [
    {"name": "Ground", "static": true, "position": [0, -0.5, 0], "scale": [200, 1, 200], "components": [{"type": "BoxCollider"}]},
    {"name": "GameManagerConnection", "active": false, "components": [
      {"type": "GameManagerConnect", "PlayerTemplate": "$PlayerOnline", "EnemyCreator": "$NoSpawner",
       "EnemyCreator2": "$NoSpawner", "generators": "$GeneratorsOnline", "Laptop": "/Computer_Laptop"}]}
  ]})";
}

class RoomLevel : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  struct Device {
    std::string name;
    std::unique_ptr<World> world;
    net::Client* client = nullptr;
  };

  // No behaviour may fail on a device (a missing reference, a refused call of ours).
  void TearDown() override {
    for (auto& d : devices)
      for (const auto& e : d->world->log().entries())
        EXPECT_NE(e.level, LogLevel::Error) << d->name << ", frame " << e.frame << ": " << e.text;
  }

  void SetUp() override {
    host = std::make_shared<net::EmbeddedHost>(productTypes(), 11, [this](const std::string& l) { serviceLog.push_back(l); });
  }

  // A member in the room "r" (the first creates it) with the level loaded; not started yet.
  Device& join(const std::string& name) {
    auto d = std::make_unique<Device>();
    d->name = name;
    d->world = makeWorld(sourcePath("content"), devices.size() + 1);
    d->client = &net::installNet(*d->world, service()->factory(), net::OperationPolicies::fromRegistry(productTypes()));
    d->client->setPlayerName(name);
    SceneResult r = d->world->require<SceneLoader>().loadFromString(roomLevel(), "room_fixture.json");
    EXPECT_TRUE(r.ok) << r.error;
    devices.push_back(std::move(d));
    Device& dev = *devices.back();
    EXPECT_TRUE(dev.client->connect());
    EXPECT_TRUE(stepUntil([&] { return dev.client->inLobby(); }));
    if (devices.size() == 1) EXPECT_TRUE(dev.client->createRoom("r", {}));
    else EXPECT_TRUE(dev.client->joinRoom("r"));
    EXPECT_TRUE(stepUntil([&] { return dev.client->inRoom(); }));
    return dev;
  }
  // The member's start button: his player, and the generators when he is the master.
  void start(Device& d) {
    d.world->findPath("/GameManagerConnection")->setActive(true);
    step(2);
  }
  // `names` join in order and start; everybody sees everybody's player.
  void room(std::initializer_list<const char*> names) {
    for (const char* n : names) start(join(n));
    ASSERT_TRUE(stepUntil([&] {
      for (auto& d : devices)
        if (d->world->findGameObjectsWithTag("Player").size() != devices.size() || !holder(*d)) return false;
      return true;
    }));
  }

  // Another member of the room that speaks the wire format itself, to forge what it likes.
  struct Bot {
    std::unique_ptr<net::ClientTransport> link;
    uint32_t seq = 0;
    void put(const net::Message& m) { link->send(net::encode(m, ++seq), true); }
  };
  Bot bot() {
    Bot b{service()->makeLink()};
    b.link->connect();
    b.put(net::Hello{net::kProtocolVersion, "1", "bot"});
    b.put(net::JoinRoom{"r"});
    step(3);
    return b;
  }

  void step(int n = 1) {
    for (int i = 0; i < n; ++i)
      for (auto& d : devices) d->world->step(kDt);
  }
  void seconds(float s) { step(static_cast<int>(s / kDt + 0.5f)); }
  template <class F>
  bool stepUntil(F done, int limit = 1200) {
    for (int i = 0; i < limit && !done(); ++i) step();
    return done();
  }

  Device& dev(size_t i) { return *devices.at(i); }
  static Settings_Generators* holder(Device& d) { return findGeneratorProgress(*d.world); }
  static Settings_Generators& progress(Device& d) {
    Settings_Generators* h = holder(d);
    if (!h) throw std::runtime_error(d.name + " has no generators");
    return *h;
  }
  // Station 1..4 of that device.
  static generate& station(Device& d, int k) {
    const std::string n = std::to_string(k);
    GameObject* o = d.world->find("gerador2/Generate_" + n + "/0" + n);
    if (!o) throw std::runtime_error(d.name + " has no station " + n);
    return *o->getComponent<generate>();
  }
  // The player object that device `owner` created, as device `on` has it.
  static GameObject& playerOf(Device& on, Device& owner) {
    for (GameObject* p : on.world->findGameObjectsWithTag("Player"))
      if (p->getComponent<net::NetworkView>()->ownerActor() == owner.client->localActor()) return *p;
    throw std::runtime_error(on.name + " has no player of " + owner.name);
  }
  static UIControl& hubOf(Device& on, Device& owner) {
    return *playerOf(on, owner).transform().find("UI")->gameObject().getComponent<UIControl>();
  }
  static Text& clock(Device& d) { return *hubOf(d, d).generate_time_text; }
  static Mission& laptop(Device& d) { return *d.world->findPath("/Computer_Laptop")->getComponent<Mission>(); }
  // Moves that device's own player there; the move reaches the other devices' copies too,
  // as the networked walking would carry it.
  void place(Device& owner, Vec3 at) {
    for (auto& d : devices)
      if (d->client->inRoom()) playerOf(*d, owner).transform().setPosition(at);
    // The owner's walking sends his position every frame: what it sent before the move may
    // still be on its way to the others.
    step(3);
  }
  // Where things stand (as the first device still in the room has them).
  World& seen() {
    for (auto& d : devices)
      if (d->client->inRoom()) return *d->world;
    throw std::runtime_error("nobody is in the room");
  }
  Vec3 stationSpot(int k) {
    GameObject* s = seen().find("gerador2/Generate_" + std::to_string(k));
    return s->transform().transformPoint(Vec3{0.6f, 1, -2});
  }
  Vec3 laptopSpot() { return seen().findPath("/Computer_Laptop")->transform().position() + Vec3{0, 1, 0}; }
  Vec3 padSpot() { return seen().findPath("/Extraction")->transform().position(); }
  // The hub's networked take, as it reaches every device: the station is told to start.
  void work(Device& by, int k, bool on) { station(by, k).activegenerator(on); }

  bool logged(const std::string& part) const {
    for (auto& l : serviceLog)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  static bool deviceLogged(Device& d, const std::string& part) {
    for (const auto& e : d.world->log().entries())
      if (e.text.find(part) != std::string::npos) return true;
    return false;
  }

  // The room service the devices use: the embedded host's, unless a test brings its own.
  std::shared_ptr<net::LocalHub> service() const { return ownService ? ownService : host->sharedHub(); }

  std::shared_ptr<net::EmbeddedHost> host;
  std::shared_ptr<net::LocalHub> ownService;
  std::vector<std::string> serviceLog;
  std::vector<std::unique_ptr<Device>> devices;
};

}  // namespace outpost::test
