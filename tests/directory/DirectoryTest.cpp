// Several outpost-servers behind one lobby, sharing a room directory on a redis-server of the
// test's own (a free loopback port, a temporary folder, nothing kept on disk): one list across
// servers, joins and creations sent on to the right server, a server killed mid-session, Redis
// restarted, and one name asked of two servers at once. Real processes on loopback; every wait
// is a bounded poll.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <stdexcept>

#include "game/GameTypes.h"
#include "net/Client.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/Headless.h"
#include "tests/support/UdpWorlds.h"

namespace outpost::net {
namespace {

using test::stepUntil;

constexpr int kLong = 4000;  // frames: a bound, never a pause

struct Cluster {
  test::ScratchDir dir{"outpost-directory"};
  test::RedisProcess redis{dir.path().string()};
  std::vector<std::unique_ptr<test::ServerProcess>> servers;
  std::vector<std::unique_ptr<World>> worlds;

  test::ServerProcess& addServer() {
    servers.push_back(std::make_unique<test::ServerProcess>(std::vector<std::string>{
        "--bind", "127.0.0.1", "--port", "0", "--http-port", "-1", "--directory", redis.url(), "--public-address",
        "127.0.0.1:0", "--heartbeat", "0.2"}));
    auto& s = *servers.back();
    EXPECT_TRUE(s.waitFor("directory: registered", 10000)) << "server " << servers.size() << " did not register";
    // Every server knows every other before the test goes on.
    for (auto& other : servers)
      if (other.get() != &s)
        for (auto [from, to] : {std::pair{other.get(), &s}, std::pair{&s, other.get()}})
          EXPECT_TRUE(from->waitFor("(127.0.0.1:" + std::to_string(to->udp()) + ") is here", 10000));
    return s;
  }
  // A device in the lobby of `server`.
  Client& device(test::ServerProcess& server, const std::string& name) {
    worlds.push_back(test::udpWorld(server.udp(), name));
    Client& c = worlds.back()->require<Client>();
    EXPECT_TRUE(c.connect());
    EXPECT_TRUE(step([&] { return c.inLobby(); })) << name << " never reached the lobby";
    return c;
  }
  template <class F>
  bool step(F done, int frames = kLong) { return stepUntil(worlds, done, frames); }
  // Two servers, and on each a device in a room of its own, made there.
  std::pair<Client&, Client&> roomOnEach(const std::string& roomA, const std::string& roomB) {
    if (servers.empty()) addServer(), addServer();
    Client& x = device(*servers[0], "Ann");
    Client& y = device(*servers[1], "Bob");
    x.createRoom(roomA, RoomOptions{4, true, true, true});
    y.createRoom(roomB, RoomOptions{4, true, true, true});
    EXPECT_TRUE(step([&] { return x.inRoom() && y.inRoom(); }));
    return {x, y};
  }
  World& worldOf(Client& c) {
    for (auto& w : worlds)
      if (&w->require<Client>() == &c) return *w;
    throw std::logic_error("no such device");
  }
};

bool lists(const Client& c, const std::vector<std::string>& names) {
  for (auto& n : names)
    if (std::none_of(c.rooms().begin(), c.rooms().end(), [&](const RoomInfo& r) { return r.name == n; })) return false;
  return true;
}
bool listsNot(const Client& c, const std::string& name) { return !lists(c, {name}); }

RoomOptions here() { return RoomOptions{4, true, true, true}; }

TEST(Directory, TwoServersShowOneListAndAJoinIsSentToTheRoomsServer) {
  Cluster k;
  ASSERT_TRUE(k.redis.ready());
  auto [ann, bob] = k.roomOnEach("North", "South");
  auto &a = *k.servers[0], &b = *k.servers[1];
  ASSERT_TRUE(ann.inRoom() && bob.inRoom());

  // Lobbies on either server list both rooms and both players.
  Client& carl = k.device(a, "Carl");
  Client& dora = k.device(b, "Dora");
  ASSERT_TRUE(k.step([&] {
    return lists(carl, {"North", "South"}) && lists(dora, {"North", "South"}) && carl.playersInRooms() == 2 &&
           dora.playersInRooms() == 2;
  }));

  // Carl, on A, asks for B's room: he is sent to B and comes in with his name.
  carl.joinRoom("South");
  ASSERT_TRUE(k.step([&] { return carl.inRoom() && bob.players().size() == 2; }));
  EXPECT_EQ(carl.roomName(), "South");
  EXPECT_EQ(carl.localActor(), 2);
  auto seen = bob.player(2);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->name, "Carl");
  EXPECT_TRUE(a.waitFor("redirect peer"));
  EXPECT_TRUE(b.waitFor("room 'South': peer"));
  // The count follows on the other server's lobby.
  EXPECT_TRUE(k.step([&] { return dora.playersInRooms() == 3; }));
  // A room on no server is still missing, not sent anywhere.
  dora.joinRoom("Nowhere");
  EXPECT_TRUE(k.step([&] { return dora.inLobby(); }));
  EXPECT_TRUE(b.waitFor("no room 'Nowhere'"));
}

TEST(Directory, ANewRoomGoesToTheServerWithFewerPlayersUnlessAskedHere) {
  Cluster k;
  ASSERT_TRUE(k.redis.ready());
  auto& a = k.addServer();
  auto& b = k.addServer();
  Client& ann = k.device(a, "Ann");
  ann.createRoom("First", here());
  ASSERT_TRUE(k.step([&] { return ann.inRoom(); }));
  Client& bob = k.device(a, "Bob");
  ASSERT_TRUE(k.step([&] { return lists(bob, {"First"}); }));
  // A has a player, B none: Bob's room is made on B.
  bob.createRoom("Second", {});
  ASSERT_TRUE(k.step([&] { return bob.inRoom(); }));
  EXPECT_TRUE(b.waitFor("room 'Second' created by"));
  EXPECT_TRUE(a.waitFor("redirect peer"));

  // Asked for here, it stays here even so.
  Client& cleo = k.device(a, "Cleo");
  cleo.createRoom("Third", here());
  ASSERT_TRUE(k.step([&] { return cleo.inRoom(); }));
  EXPECT_TRUE(a.waitFor("room 'Third' created by"));
  // A name another server holds is taken.
  Client& dan = k.device(a, "Dan");
  ASSERT_TRUE(k.step([&] { return lists(dan, {"Second"}); }));
  dan.createRoom("Second", here());
  EXPECT_TRUE(k.step([&] { return dan.inLobby(); }));
  EXPECT_FALSE(dan.inRoom());
  EXPECT_TRUE(a.waitFor("the room 'Second' exists"));
}

TEST(Directory, OneNameAskedOfTwoServersAtOnceIsMadeOnce) {
  Cluster k;
  ASSERT_TRUE(k.redis.ready());
  auto& a = k.addServer();
  auto& b = k.addServer();
  for (int round = 0; round < 5; ++round) {
    std::string name = "Duel" + std::to_string(round);
    Client& x = k.device(a, "X" + std::to_string(round));
    Client& y = k.device(b, "Y" + std::to_string(round));
    // Both in the same frame: the two claims reach Redis within a few milliseconds.
    x.createRoom(name, here());
    y.createRoom(name, here());
    ASSERT_TRUE(k.step([&] { return x.state() != ClientState::Joining && y.state() != ClientState::Joining; }));
    ASSERT_NE(x.inRoom(), y.inRoom()) << name << ": exactly one may make it";
    // The other one can go in: he is sent to the winner's server.
    Client& loser = x.inRoom() ? y : x;
    Client& winner = x.inRoom() ? x : y;
    ASSERT_TRUE(k.step([&] { return lists(loser, {name}); }));
    loser.joinRoom(name);
    ASSERT_TRUE(k.step([&] { return loser.inRoom() && winner.players().size() == 2; })) << name;
    EXPECT_EQ(loser.roomName(), name);
    EXPECT_TRUE((&loser == &x ? a : b).waitFor("the room '" + name + "' exists"));
  }
}

TEST(Directory, AKilledServersRoomsLeaveTheListAndTheOtherServerGoesOn) {
  Cluster k;
  ASSERT_TRUE(k.redis.ready());
  auto [ann, cleo] = k.roomOnEach("Stays", "Doomed");
  auto &a = *k.servers[0], &b = *k.servers[1];
  ASSERT_TRUE(ann.inRoom() && cleo.inRoom());
  Client& bob = k.device(a, "Bob");
  bob.joinRoom("Stays");
  ASSERT_TRUE(k.step([&] { return bob.inRoom(); }));
  Client& dan = k.device(a, "Dan");
  ASSERT_TRUE(k.step([&] { return lists(dan, {"Stays", "Doomed"}) && dan.playersInRooms() == 3; }));

  b.stop(SIGKILL);  // no goodbye: only the heartbeat's silence tells
  ASSERT_TRUE(k.step([&] { return listsNot(dan, "Doomed"); }));
  EXPECT_TRUE(lists(dan, {"Stays"}));
  EXPECT_EQ(dan.playersInRooms(), 2u);
  EXPECT_TRUE(a.waitFor("is gone: its 1 rooms leave the list"));
  // A's room plays on: the master's level is followed, and a new room is made on A.
  ASSERT_TRUE(ann.isMasterClient());
  ann.loadLevel("demo");
  World& bobs = k.worldOf(bob);
  ASSERT_TRUE(k.step([&] { return bobs.sceneName() == "demo" && bob.inRoom() && bob.players().size() == 2; }));
  dan.createRoom("Later", {});
  ASSERT_TRUE(k.step([&] { return dan.inRoom(); }));
  EXPECT_TRUE(a.waitFor("room 'Later' created by"));
}

TEST(Directory, AfterRedisRestartsTheServersRegisterAgainAndTheListComesBack) {
  Cluster k;
  ASSERT_TRUE(k.redis.ready());
  auto [ann, bob] = k.roomOnEach("East", "West");
  auto &a = *k.servers[0], &b = *k.servers[1];
  ASSERT_TRUE(ann.inRoom() && bob.inRoom());
  Client& cleo = k.device(a, "Cleo");
  ASSERT_TRUE(k.step([&] { return lists(cleo, {"East", "West"}); }));

  ASSERT_TRUE(k.redis.restart());  // empty: nothing was kept on disk
  EXPECT_TRUE(a.waitFor("directory: lost redis", 10000));
  EXPECT_TRUE(b.waitFor("directory: lost redis", 10000));
  // Both come back (a second "registered" line each) and so do both rooms, on both lobbies.
  auto registeredTwice = [](test::ServerProcess& s) {
    return std::count_if(s.lines.begin(), s.lines.end(),
                         [](const std::string& l) { return l.find("directory: registered") != std::string::npos; }) >= 2;
  };
  std::string line;
  for (int i = 0; i < 100 && !(registeredTwice(a) && registeredTwice(b)); ++i) {
    a.readLine(line, 50);
    b.readLine(line, 50);
  }
  EXPECT_TRUE(registeredTwice(a) && registeredTwice(b));
  Client& dan = k.device(b, "Dan");
  EXPECT_TRUE(k.step([&] { return lists(cleo, {"East", "West"}) && lists(dan, {"East", "West"}); }));
  // The rooms went on all along.
  EXPECT_TRUE(ann.inRoom() && bob.inRoom());
  cleo.joinRoom("West");
  EXPECT_TRUE(k.step([&] { return cleo.inRoom() && bob.players().size() == 2; }));
}

}  // namespace
}  // namespace outpost::net
