// Several devices in one process on the embedded host: the client's state machine, callbacks,
// level follow, networked creation, late joiners, leavers, remote calls and streams.
#include "tests/net/NetFixture.h"

namespace outpost::net::test {
namespace {

class ClientTest : public NetFixture {
 protected:
  Device* ann = nullptr;
  Device* bob = nullptr;
  // Ann makes the room "R" and loads the level "field"; Bob joins and follows her there.
  void annAndBobInTheField() {
    ann = &device("Ann");
    bob = &device("Bob");
    enterRoom(*ann, "R", true);
    ASSERT_TRUE(ann->client->loadLevel("field"));
    step(2);
    enterRoom(*bob, "R", false);
    ASSERT_TRUE(stepUntil([&] { return bob->world->sceneName() == "field"; }));
  }
};

TEST_F(ClientTest, ConnectLobbyRoomAndCallbacksInOrder) {
  Device& a = device("Ann");
  Device& b = device("Bo");
  ASSERT_TRUE(a.client->connect());
  EXPECT_EQ(a.client->state(), ClientState::Connecting);
  ASSERT_TRUE(stepUntil([&] { return a.client->inLobby(); }));
  EXPECT_EQ(a.probe()->events, (std::vector<std::string>{"connected", "lobby", "rooms"}));
  ASSERT_TRUE(a.client->createRoom("R", {3, true, true}));
  ASSERT_TRUE(stepUntil([&] { return a.client->inRoom(); }));
  EXPECT_TRUE(a.client->isMasterClient());
  ASSERT_TRUE(b.client->connect());
  step();
  ASSERT_EQ(b.client->state(), ClientState::Connecting);
  b.client->setPlayerName("Bob");  // renamed while the handshake is under way: the room must hear it
  ASSERT_TRUE(stepUntil([&] { return b.client->inLobby() && !b.client->rooms().empty(); }));
  EXPECT_EQ(b.client->rooms()[0].name, "R");
  EXPECT_EQ(b.client->rooms()[0].players, 1);
  EXPECT_EQ(b.client->rooms()[0].maxPlayers, 3);
  EXPECT_EQ(b.client->playersInRooms(), 1u);
  ASSERT_TRUE(b.client->joinRoom("nope"));
  ASSERT_TRUE(stepUntil([&] { return b.probe()->has("join failed"); }));
  EXPECT_TRUE(b.client->inLobby());  // a failed join leaves the lobby as it was
  ASSERT_TRUE(b.client->joinRoom("R"));
  ASSERT_TRUE(stepUntil([&] { return a.probe()->has("entered 2"); }));
  EXPECT_EQ(b.client->localActor(), 2);
  EXPECT_EQ(b.client->masterActor(), 1);
  EXPECT_EQ(a.client->players().size(), 2u);
  EXPECT_EQ(a.client->player(2)->name, "Bob");
  // The master leaves: Bob is master and every device says so.
  ASSERT_TRUE(a.client->leaveRoom());
  ASSERT_TRUE(stepUntil([&] { return b.client->isMasterClient() && a.client->inLobby(); }));
  EXPECT_TRUE(b.probe()->has("left 1"));
  EXPECT_TRUE(b.probe()->has("master 2"));
  EXPECT_TRUE(a.probe()->has("left room"));
  // A deliberate disconnect is heard at the next poll, not inside the call.
  a.client->disconnect();
  EXPECT_FALSE(a.probe()->has("disconnected"));
  step();
  EXPECT_TRUE(a.probe()->has("disconnected"));
  EXPECT_EQ(a.client->state(), ClientState::Disconnected);
}

TEST_F(ClientTest, LevelFollowCreationsLateJoinerAndLeaver) {
  Device& a = device("Ann");
  enterRoom(a, "R", true);
  ASSERT_TRUE(a.client->loadLevel("field"));
  ASSERT_TRUE(stepUntil([&] { return a.world->sceneName() == "field"; }));
  GameObject* box = a.client->instantiate("Box", {1, 2, 3}, Quat{});
  ASSERT_TRUE(box);
  auto* view = box->getComponent<NetworkView>();
  EXPECT_EQ(view->viewID(), 1001);
  EXPECT_TRUE(view->isMine());
  // The child view (inactive in the template) has its own id from the same range.
  EXPECT_EQ(a.world->findPath("/Box/Lid")->getComponent<NetworkView>()->viewID(), 1002);
  GameObject* second = a.client->instantiate("Box", {}, Quat{});
  EXPECT_EQ(second->getComponent<NetworkView>()->viewID(), 1003);
  ASSERT_TRUE(a.client->destroy(*second));
  step();
  // A destroyed object's ids serve again.
  EXPECT_EQ(a.client->instantiate("Box", {}, Quat{})->getComponent<NetworkView>()->viewID(), 1003);
  EXPECT_FALSE(a.client->instantiate("NoSuchTemplate", {}, Quat{}));

  // A late joiner is taken to the level and gets every creation there, with its owner.
  Device& b = device("Bob");
  enterRoom(b, "R", false);
  ASSERT_TRUE(stepUntil([&] { return b.world->sceneName() == "field" && b.client->view(1003); }));
  NetworkView* copy = b.client->view(1001);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->isMine());
  EXPECT_EQ(copy->ownerActor(), 1);
  EXPECT_EQ(copy->gameObject().transform().position(), (Vec3{1, 2, 3}));
  GameObject* mate = b.client->instantiate("Box", {5, 0, 0}, Quat{});
  ASSERT_TRUE(stepUntil([&] { return a.client->view(2001); }));
  EXPECT_EQ(mate->getComponent<NetworkView>()->viewID(), 2001);
  // Bob leaves: his box goes on Ann's device, hers stay.
  ASSERT_TRUE(b.client->leaveRoom());
  ASSERT_TRUE(stepUntil([&] { return !a.client->view(2001); }));
  step();
  EXPECT_EQ(a.world->findAll("Box").size(), 2u);
}

TEST_F(ClientTest, RemoteCallsRunEverywhereUnderTheirPolicy) {
  ASSERT_NO_FATAL_FAILURE(annAndBobInTheField());
  Device &a = *ann, &b = *bob;
  GameObject* box = a.client->instantiate("Box", {}, Quat{});
  ASSERT_TRUE(stepUntil([&] { return b.client->view(1001); }));
  NetworkView& mine = *box->getComponent<NetworkView>();
  NetworkView& theirs = *b.client->view(1001);
  auto probeOf = [](NetworkView& v) { return v.gameObject().getComponent<NetProbe>(); };

  ASSERT_TRUE(mine.rpc("Mine", {7}));
  EXPECT_EQ(probeOf(mine)->value, 7);  // the sender runs it at once
  ASSERT_TRUE(stepUntil([&] { return probeOf(theirs)->value == 7; }));
  EXPECT_FALSE(theirs.rpc("Mine", {8}));       // not his view
  EXPECT_FALSE(theirs.rpc("Boss", {"x"}));     // not the master
  EXPECT_FALSE(theirs.rpc("Plain", {1}));      // no remote call
  EXPECT_FALSE(theirs.rpc("Any", {Json::object()}));  // no network type
  ASSERT_TRUE(theirs.rpc("Any", {9}));
  ASSERT_TRUE(stepUntil([&] { return probeOf(mine)->value == 9; }));
  ASSERT_TRUE(mine.rpc("Boss", {"hi"}));
  ASSERT_TRUE(stepUntil([&] { return probeOf(theirs)->lastText == "hi"; }));
  EXPECT_EQ(probeOf(theirs)->calls, 3);  // Mine, Any, Boss: each once

  // Streams at the network tick: the owner's value reaches the copy, never the other way.
  probeOf(mine)->value = 41;
  ASSERT_TRUE(stepUntil([&] { return probeOf(theirs)->value == 41; }, 30));
  probeOf(theirs)->value = 5;
  step(30);
  EXPECT_EQ(probeOf(mine)->value, 41);
}

TEST_F(ClientTest, StreamsUnderLossDelayAndReorderNeverGoBackwards) {
  ASSERT_NO_FATAL_FAILURE(annAndBobInTheField());
  Device &a = *ann, &b = *bob;
  GameObject* box = a.client->instantiate("Box", {}, Quat{});
  ASSERT_TRUE(stepUntil([&] { return b.client->view(1001); }));
  a.client->settings().sendRate = 60;
  hub->setFaults({0.3, 40, 120});
  auto* src = box->getComponent<NetProbe>();
  auto* dst = b.client->view(1001)->gameObject().getComponent<NetProbe>();
  int seen = 0, backwards = 0;
  for (int f = 1; f <= 600; ++f) {
    src->value = f;
    step();
    if (dst->value < seen) ++backwards;
    seen = std::max(seen, dst->value);
  }
  EXPECT_EQ(backwards, 0);
  EXPECT_GT(seen, 450);  // most of it arrived, late
  // Reliable traffic arrives whole and in order under the same faults.
  for (int i = 1; i <= 20; ++i) box->getComponent<NetworkView>()->rpc("Any", {i});
  ASSERT_TRUE(stepUntil([&] { return dst->calls == 20; }));
  EXPECT_EQ(dst->value, 20);
}

TEST_F(ClientTest, ADroppedDeviceRejoinsWithItsActorAndObjects) {
  ASSERT_NO_FATAL_FAILURE(annAndBobInTheField());
  Device &a = *ann, &b = *bob;
  b.client->instantiate("Box", {}, Quat{});
  ASSERT_TRUE(stepUntil([&] { return a.client->view(2001); }));
  b.client->dropConnection();
  step(60 * 12);  // past the service's 10 s of silence
  EXPECT_FALSE(a.client->player(2)->active);
  EXPECT_TRUE(a.client->view(2001));  // his objects wait for him
  ASSERT_TRUE(b.client->reconnectAndRejoin());
  ASSERT_TRUE(stepUntil([&] { return b.client->inRoom() && b.client->view(2001); }));
  EXPECT_EQ(b.client->localActor(), 2);
  EXPECT_TRUE(b.client->view(2001)->isMine());
  ASSERT_TRUE(stepUntil([&] { return a.client->player(2)->active; }));
  // Dropped again and never back: after 30 s the seat and the objects are gone.
  b.client->dropConnection();
  step(60 * 42);
  EXPECT_FALSE(a.client->player(2));
  EXPECT_FALSE(a.client->view(2001));
}

}  // namespace
}  // namespace outpost::net::test
