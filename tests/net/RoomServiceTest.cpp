// The service's rules, fed raw packets as a hostile peer would send them: no client in the way.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>

#include "net/RoomService.h"

namespace outpost::net {
namespace {

struct CaptureLink : ServiceLink {
  std::map<PeerId, std::vector<Message>> got;
  std::vector<PeerId> closed;
  void send(PeerId peer, const Bytes& b, bool) override {
    auto d = decode(b);
    ASSERT_TRUE(d);
    got[peer].push_back(d->message);
  }
  void close(PeerId peer) override { closed.push_back(peer); }
  template <class M>
  std::vector<M> all(PeerId p) {
    std::vector<M> out;
    for (auto& m : got[p])
      if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
    return out;
  }
};

class ServiceTest : public ::testing::Test {
 protected:
  CaptureLink link;
  std::vector<std::string> log;
  OperationPolicies policies;
  std::unique_ptr<RoomService> service;
  std::map<PeerId, uint32_t> rel, unrel;
  double now = 0;

  void SetUp() override {
    policies.add("Any", NetPolicy::AnyMember);
    policies.add("Mine", NetPolicy::Owner);
    policies.add("Boss", NetPolicy::Master);
    service = std::make_unique<RoomService>(link, policies, [this](const std::string& l) { log.push_back(l); },
                                            ServiceLimits{}, 9);
  }
  void raw(PeerId p, const Bytes& b) { service->receive(p, b.data(), b.size(), now); }
  void put(PeerId p, const Message& m) { raw(p, encode(m, isReliable(m) ? ++rel[p] : ++unrel[p])); }
  void greet(PeerId p, const std::string& name) {
    service->peerConnected(p, now);
    put(p, Hello{kProtocolVersion, "1", name});
  }
  uint16_t actorIn(PeerId p) {
    auto j = link.all<RoomJoined>(p);
    return j.empty() ? 0 : j.back().actor;
  }
  // Peers 1 and 2 in room "R": actors 1 (master) and 2.
  void twoInRoom() {
    greet(1, "a"), greet(2, "b");
    put(1, CreateRoom{"R", 4, true, true});
    put(2, JoinRoom{"R"});
    ASSERT_EQ(actorIn(1), 1);
    ASSERT_EQ(actorIn(2), 2);
  }
  bool logged(const std::string& part) {
    for (auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  size_t count(PeerId p) { return link.got[p].size(); }
};

TEST_F(ServiceTest, HandshakeVersionsAndNames) {
  service->peerConnected(1, 0);
  put(1, Hello{kProtocolVersion + 1, "1", "x"});
  ASSERT_EQ(link.all<Refused>(1).size(), 1u);
  EXPECT_EQ(link.closed, std::vector<PeerId>{1});
  service->peerConnected(2, 0);
  put(2, Hello{kProtocolVersion, "1", "tab\there"});
  EXPECT_EQ(link.all<Refused>(2).size(), 1u);
  greet(3, std::string(40, 'n'));
  ASSERT_EQ(link.all<Welcome>(3).size(), 1u);
  put(3, CreateRoom{"R", 4, true, true});
  EXPECT_EQ(link.all<RoomJoined>(3).at(0).players.at(0).name, std::string(32, 'n'));  // cut to 32
  // Nothing but a handshake before the handshake.
  service->peerConnected(4, 0);
  put(4, JoinLobby{});
  EXPECT_TRUE(link.all<LobbyList>(4).empty());
}

TEST_F(ServiceTest, RoomsNamesCapAndErrors) {
  greet(1, "a");
  struct Case { std::string name; bool ok; };
  for (const Case& c : {Case{"", false}, Case{std::string(65, 'r'), false}, Case{"bad\nname", false},
                        Case{std::string(64, 'r'), true}}) {
    size_t before = link.all<RoomFailed>(1).size();
    put(1, CreateRoom{c.name, 10, true, true});
    EXPECT_EQ(link.all<RoomFailed>(1).size(), before + (c.ok ? 0 : 1)) << c.name.size();
  }
  ASSERT_EQ(service->room("1", std::string(64, 'r'))->maxPlayers(), 4);  // asked 10, hard cap 4
  for (PeerId p = 2; p <= 5; ++p) greet(p, "p" + std::to_string(p)), put(p, JoinRoom{std::string(64, 'r')});
  EXPECT_EQ(actorIn(4), 4);
  EXPECT_EQ(link.all<RoomFailed>(5).at(0).code, 3);  // full
  greet(6, "f");
  put(6, JoinRoom{"missing"});
  put(6, CreateRoom{"hidden", 4, false, true});
  EXPECT_EQ(link.all<RoomFailed>(6).size(), 1u);
  greet(7, "g");
  put(7, CreateRoom{"hidden", 4, true, true});  // taken
  put(7, JoinLobby{});
  auto list = link.all<LobbyList>(7).back();
  ASSERT_EQ(list.rooms.size(), 1u);  // the hidden room is not listed ...
  EXPECT_EQ(list.rooms[0].players, 4);
  EXPECT_EQ(list.playersInRooms, 5u);
  put(7, JoinRoom{"hidden"});  // ... but joins by name
  EXPECT_EQ(actorIn(7), 2);
}

TEST_F(ServiceTest, ActorsAreStampedAndNeverReused) {
  twoInRoom();
  put(1, Create{{1001}, "Box", {}, {0, 0, 0, 1}, 0});
  auto created = link.all<Created>(2);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].actor, 1);
  put(2, LeaveRoom{});
  put(2, JoinRoom{"R"});
  EXPECT_EQ(actorIn(2), 3);  // a new seat, a new number
  // The late joiner got the cached creation again, after the room.
  ASSERT_EQ(link.all<Created>(2).size(), 2u);
}

TEST_F(ServiceTest, ForgedViewsStreamsAndCallsAreDroppedAndTheRoomGoesOn) {
  twoInRoom();
  put(1, Create{{1001}, "Box", {}, {0, 0, 0, 1}, 0});
  size_t toOne = count(1), toTwo = count(2);
  put(2, Create{{1005}, "Box", {}, {0, 0, 0, 1}, 0});  // actor 2 claims actor 1's range
  put(2, Create{{2001, 2001}, "Box", {}, {0, 0, 0, 1}, 0});
  put(2, Stream{1001, 1, {Value(int32_t{1})}});        // a stream of actor 1's view
  put(2, Call{1001, "Mine", {Value(int32_t{1})}});     // an owner-only call on it
  put(2, Call{1001, "Boss", {Value(std::string("x"))}});  // a master-only call
  put(2, Call{1001, "Destroy", {}});                   // no remote call at all
  put(2, Destroy{1001});
  put(2, LoadLevel{"L"});
  EXPECT_EQ(count(1), toOne);
  EXPECT_EQ(count(2), toTwo);
  for (const char* why : {"outside its range", "one view twice", "a stream of view 1001", "owner-only",
                          "master-only", "no remote call", "actor 1 owns", "not the master"})
    EXPECT_TRUE(logged(why)) << why;
  // What the rules allow still goes through.
  put(2, Call{1001, "Any", {Value(int32_t{5})}});
  put(1, Stream{1001, 1, {Value(int32_t{5})}});
  EXPECT_EQ(link.all<Called>(1).at(0).actor, 2);
  EXPECT_EQ(link.all<Streamed>(2).at(0).actor, 1);
}

TEST_F(ServiceTest, GarbageTruncatedOversizedAndReplayedPacketsAreDropped) {
  twoInRoom();
  put(1, Create{{1001}, "Box", {}, {0, 0, 0, 1}, 0});
  size_t toTwo = count(2);
  raw(1, Bytes{0xDE, 0xAD, 0xBE, 0xEF});
  Bytes call = encode(Call{1001, "Any", {Value(int32_t{5})}}, rel[1] + 1);
  raw(1, Bytes(call.begin(), call.end() - 2));
  raw(1, Bytes(kMaxPacketBytes + 1, 1));
  raw(1, call);  // the one good packet
  raw(1, call);  // the same again: a replay
  Bytes stream = encode(Stream{1001, 3, {Value(int32_t{1})}}, 10);
  raw(1, stream);
  raw(1, encode(Stream{1001, 2, {Value(int32_t{1})}}, 9));  // older than the last unreliable
  raw(1, encode(Stream{1001, 2, {Value(int32_t{1})}}, 11)); // fresh packet, stale stream
  EXPECT_EQ(count(2), toTwo + 2);
  for (const char* why : {"malformed", "bytes (the most is", "replayed", "stale"}) EXPECT_TRUE(logged(why)) << why;
}

TEST_F(ServiceTest, MasterLevelAndLateJoinerOrder) {
  twoInRoom();
  put(1, Create{{1001}, "Old", {}, {0, 0, 0, 1}, 0});
  put(1, LoadLevel{"L"});  // a new level forgets the old one's creations
  EXPECT_EQ(link.all<LevelChanged>(2).at(0).level, "L");
  put(1, Create{{1001}, "New", {}, {0, 0, 0, 1}, 0});
  put(2, Create{{2001}, "Mate", {}, {0, 0, 0, 1}, 0});
  greet(3, "c");
  put(3, JoinRoom{"R"});
  auto& seen = link.got[3];
  std::vector<std::string> order;
  for (auto& m : seen) order.push_back(kindName(kindOf(m)));
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(order.begin() + 1, order.begin() + 4),
            (std::vector<std::string>{"RoomJoined", "Created", "Created"}));
  EXPECT_EQ(link.all<RoomJoined>(3)[0].level, "L");
  EXPECT_EQ(link.all<Created>(3)[0].creation.templateName, "New");
  // The master leaves: actor 2 takes over and everyone hears it; the leaver's objects go.
  put(1, LeaveRoom{});
  EXPECT_EQ(link.all<MasterChanged>(3).back().actor, 2);
  EXPECT_EQ(link.all<PlayerLeft>(3).back().actor, 1);
  EXPECT_FALSE(service->room("1", "R")->ownerOf(1001));
}

TEST_F(ServiceTest, RateCapLivenessAndRejoin) {
  twoInRoom();
  put(2, Create{{2001}, "Box", {}, {0, 0, 0, 1}, 0});
  size_t before = link.all<Called>(1).size();
  for (int i = 0; i < 2000; ++i) put(2, Call{2001, "Any", {Value(int32_t{i})}});
  size_t passed = link.all<Called>(1).size() - before;
  EXPECT_LT(passed, 1300u);
  EXPECT_GT(passed, 1000u);
  EXPECT_TRUE(logged("over the rate"));
  uint64_t token = link.all<Welcome>(2).at(0).token;
  // Peer 2 falls silent: dropped after 10 s, his seat and objects held for 30 s.
  for (now = 1; now <= 12; now += 1) {
    put(1, Ping{});
    service->tick(now);
  }
  EXPECT_EQ(link.closed.back(), 2u);
  EXPECT_FALSE(link.all<PlayerActivity>(1).back().active);
  ASSERT_TRUE(service->room("1", "R")->ownerOf(2001));
  // Someone else with a guessed token gets nothing; the real owner gets actor 2 back.
  greet(3, "c");
  put(3, RejoinRoom{"R", token + 1});
  EXPECT_EQ(link.all<RoomFailed>(3).at(0).op, RoomOp::Rejoin);
  rel.erase(2), unrel.erase(2), link.got.erase(2);
  greet(2, "b");
  put(2, RejoinRoom{"R", token});
  EXPECT_EQ(actorIn(2), 2);
  EXPECT_EQ(link.all<Created>(2).at(0).actor, 2);
  // A seat not taken back within 30 s is given up: the objects go.
  greet(4, "d");
  put(4, JoinRoom{"R"});
  ASSERT_EQ(actorIn(4), 3);  // the rejoined seat kept 2; numbers go on from there
  for (; now <= 55; now += 1) {
    put(1, Ping{}), put(2, Ping{});
    if (now > 20) {
      if (now < 22) service->peerDisconnected(4, now);
    } else {
      put(4, Ping{});
    }
    service->tick(now);
  }
  EXPECT_EQ(link.all<PlayerLeft>(1).back().actor, 3);
  EXPECT_EQ(service->room("1", "R")->members().count(3), 0u);
}

// ---- several servers: the service against a directory it can steer by hand

struct FakeDirectory : RoomDirectory {
  bool up = true;
  std::vector<std::pair<uint64_t, std::string>> claims;  // ticket, name
  std::vector<ClaimAnswer> pending;
  std::vector<std::string> closed;
  std::map<std::string, RoomInfo> changed;
  std::vector<RemoteRoom> others;
  std::optional<std::string> place;
  bool listChanged = false;

  bool reachable() const override { return up; }
  void claim(uint64_t t, const std::string&, const RoomInfo& r, uint32_t) override { claims.push_back({t, r.name}); }
  void roomChanged(const std::string&, const RoomInfo& r, uint32_t) override { changed[r.name] = r; }
  void roomClosed(const std::string&, const std::string& name) override { closed.push_back(name); }
  std::vector<ClaimAnswer> answers() override { return std::exchange(pending, {}); }
  std::vector<RemoteRoom> otherRooms(const std::string&) const override { return others; }
  std::optional<RemoteRoom> otherRoom(const std::string&, const std::string& name) const override {
    for (auto& o : others)
      if (o.info.name == name) return o;
    return std::nullopt;
  }
  std::optional<std::string> placeRoom(uint32_t, uint32_t) const override { return place; }
  bool takeListChanged() override { return std::exchange(listChanged, false); }
  uint64_t ticketOf(const std::string& name) const {
    for (auto& [t, n] : claims)
      if (n == name) return t;
    return 0;
  }
};

TEST_F(ServiceTest, WithADirectoryANameIsClaimedBeforeTheRoomIsMade) {
  FakeDirectory dir;
  service->setDirectory(&dir);
  greet(1, "a"), greet(2, "b"), greet(3, "c"), greet(4, "d");
  put(1, CreateRoom{"R", 4, true, true, true});
  EXPECT_EQ(actorIn(1), 0) << "no room before the claim is answered";
  ASSERT_NE(dir.ticketOf("R"), 0u);
  // The same name asked here meanwhile is taken; the creator asking twice is told to wait.
  put(2, CreateRoom{"R", 4, true, true, true});
  put(1, CreateRoom{"S", 4, true, true, true});
  ASSERT_EQ(link.all<RoomFailed>(2).size(), 1u);
  EXPECT_EQ(link.all<RoomFailed>(2)[0].code, 2);
  ASSERT_EQ(link.all<RoomFailed>(1).size(), 1u);
  EXPECT_EQ(link.all<RoomFailed>(1)[0].code, 6);
  // A creator who leaves before the answer: the granted name is given back, no room is made.
  put(3, CreateRoom{"Q", 4, true, true, true});
  service->peerDisconnected(3, now);
  // A name the directory refuses (another server won it), and one it could not ask.
  put(4, CreateRoom{"T", 4, true, true, true});
  dir.pending = {{dir.ticketOf("R"), true, ""}, {dir.ticketOf("Q"), true, ""}, {dir.ticketOf("T"), false, "taken"}};
  service->pollDirectory(now);
  EXPECT_EQ(actorIn(1), 1);
  ASSERT_TRUE(dir.changed.count("R"));
  EXPECT_EQ(dir.changed["R"].players, 1);
  EXPECT_EQ(service->room("1", "Q"), nullptr);
  EXPECT_EQ(dir.closed, std::vector<std::string>{"Q"});
  ASSERT_EQ(link.all<RoomFailed>(4).size(), 1u);
  EXPECT_EQ(link.all<RoomFailed>(4)[0].code, 2);
  dir.up = false;
  put(4, CreateRoom{"U", 4, true, true, true});
  ASSERT_EQ(link.all<RoomFailed>(4).size(), 2u);
  EXPECT_EQ(link.all<RoomFailed>(4)[1].code, 6);
  // The room's last member leaves: its name goes from the directory.
  put(1, LeaveRoom{});
  EXPECT_EQ(dir.closed.back(), "R");
}

TEST_F(ServiceTest, WithADirectoryOtherServersRoomsAreListedAndAskedForElsewhere) {
  FakeDirectory dir;
  service->setDirectory(&dir);
  dir.others = {{{"Far", 2, 4, true, true}, 2, "127.0.0.2:7350"}, {{"Hidden", 1, 4, true, false}, 1, "127.0.0.2:7350"}};
  greet(1, "a"), greet(2, "b");
  put(1, JoinLobby{});
  auto lists = link.all<LobbyList>(1);
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].rooms.size(), 1u);
  EXPECT_EQ(lists[0].rooms[0].name, "Far");
  EXPECT_EQ(lists[0].playersInRooms, 3u);
  // A change elsewhere reaches the lobby.
  dir.others.push_back({{"New", 1, 4, true, true}, 1, "127.0.0.3:7350"});
  dir.listChanged = true;
  service->pollDirectory(now);
  ASSERT_EQ(link.all<LobbyList>(1).size(), 2u);
  EXPECT_EQ(link.all<LobbyList>(1)[1].rooms.size(), 2u);

  struct Case {
    Message ask;
    RoomOp op;
    const char* address;  // null: no redirect, a RoomFailed with `code`
    int code;
  };
  dir.place = "127.0.0.3:7350";
  for (const Case& c : {Case{JoinRoom{"Far"}, RoomOp::Join, "127.0.0.2:7350", 0},
                        Case{JoinRoom{"Hidden"}, RoomOp::Join, "127.0.0.2:7350", 0},
                        Case{JoinRoom{"Gone"}, RoomOp::Join, nullptr, 5},
                        Case{CreateRoom{"Far", 4, true, true, true}, RoomOp::Create, nullptr, 2},
                        Case{CreateRoom{"Mine", 4, true, true, false}, RoomOp::Create, "127.0.0.3:7350", 0}}) {
    link.got[2].clear();
    put(2, c.ask);
    auto redirects = link.all<Redirect>(2);
    auto failures = link.all<RoomFailed>(2);
    if (c.address) {
      ASSERT_EQ(redirects.size(), 1u) << kindName(kindOf(c.ask));
      EXPECT_EQ(redirects[0].address, c.address);
      EXPECT_EQ(redirects[0].op, c.op);
    } else {
      EXPECT_TRUE(redirects.empty());
      ASSERT_EQ(failures.size(), 1u);
      EXPECT_EQ(failures[0].code, c.code);
    }
  }
  EXPECT_TRUE(dir.claims.empty()) << "nothing was made here";
}

TEST_F(ServiceTest, ALobbyListTooLongForOnePacketIsCutToFit) {
  greet(1, "a");
  for (PeerId p = 10; p < 10 + 400; ++p) {
    greet(p, "x");
    put(p, CreateRoom{std::string(60, 'r') + std::to_string(p), 4, true, true});
  }
  put(1, JoinLobby{});
  auto lists = link.all<LobbyList>(1);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].playersInRooms, 400u);
  EXPECT_LT(lists[0].rooms.size(), 400u);
  EXPECT_GT(lists[0].rooms.size(), 200u);
  EXPECT_LE(encode(lists[0], 1).size(), kMaxPacketBytes);
}

}  // namespace
}  // namespace outpost::net
