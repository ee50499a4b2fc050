// Room objects: created by the master client in the room's own id range, they belong to
// whoever is the master client and stay in the room when their creator leaves.
#include <gtest/gtest.h>

#include "net/Wire.h"
#include "tests/net/NetFixture.h"

namespace outpost::net::test {
namespace {

class RoomObjectTest : public NetFixture {
 protected:
  // Ann (master), Bob and Cid in room "R" on the level "field".
  void SetUp() override {
    NetFixture::SetUp();
    for (const char* n : {"Ann", "Bob", "Cid"}) {
      Device& d = device(n);
      enterRoom(d, "R", devices.size() == 1);
      if (devices.size() == 1) {
        ASSERT_TRUE(d.client->loadLevel("field"));
        ASSERT_TRUE(stepUntil([&] { return d.world->sceneName() == "field"; }));
      }
    }
    ASSERT_TRUE(stepUntil([&] {
      for (auto& d : devices)
        if (d->world->sceneName() != "field" || d->world->sceneLoadPending()) return false;
      return true;
    }));
  }
  Device& dev(size_t i) { return *devices.at(i); }
};

TEST_F(RoomObjectTest, BelongsToTheMasterAndStaysWhenItsCreatorLeaves) {
  Device &a = dev(0), &b = dev(1), &c = dev(2);
  EXPECT_FALSE(b.client->instantiateRoomObject("Box", {}, Quat{})) << "only the master client makes room objects";
  GameObject* box = a.client->instantiateRoomObject("Box", {1, 2, 3}, Quat{});
  ASSERT_TRUE(box);
  const int id = box->getComponent<NetworkView>()->viewID();
  EXPECT_LT(id, 1000);
  ASSERT_TRUE(stepUntil([&] { return b.client->view(id) && c.client->view(id); }));
  EXPECT_EQ(c.client->view(id)->ownerActor(), 1);
  EXPECT_FALSE(b.client->view(id)->isMine());
  EXPECT_FALSE(b.client->view(id)->rpc("Mine", {5})) << "the owner's calls are the master's";

  // Ann leaves for good: the box stays on every device and is Bob's now, the new master.
  ASSERT_TRUE(a.client->leaveRoom());
  ASSERT_TRUE(stepUntil([&] { return b.client->isMasterClient() && c.client->masterActor() == 2; }));
  step(5);
  ASSERT_TRUE(b.client->view(id));
  ASSERT_TRUE(c.client->view(id));
  EXPECT_TRUE(b.client->view(id)->isMine());
  EXPECT_EQ(c.client->view(id)->ownerActor(), 2);
  ASSERT_TRUE(b.client->view(id)->rpc("Mine", {7}));
  auto* probe = c.client->view(id)->gameObject().getComponent<NetProbe>();
  ASSERT_TRUE(stepUntil([&] { return probe->value == 7; }));
  // Its stream is the new master's to write.
  b.client->view(id)->gameObject().getComponent<NetProbe>()->value = 9;
  ASSERT_TRUE(stepUntil([&] { return probe->value == 9; }));

  // A late joiner gets it from the room; the master may destroy it, for everybody.
  Device& d = device("Dan");
  enterRoom(d, "R", false);
  ASSERT_TRUE(stepUntil([&] { return d.client->view(id) != nullptr; }));
  EXPECT_EQ(d.client->view(id)->ownerActor(), 2);
  ASSERT_TRUE(b.client->destroy(b.client->view(id)->gameObject()));
  ASSERT_TRUE(stepUntil([&] { return !c.client->view(id) && !d.client->view(id); }));
}

TEST_F(RoomObjectTest, TheServiceRefusesRoomCreationsAndDestructionsFromMembers) {
  Device &a = dev(0), &c = dev(2);
  GameObject* box = a.client->instantiateRoomObject("Box", {}, Quat{});
  ASSERT_TRUE(box);
  const uint32_t id = static_cast<uint32_t>(box->getComponent<NetworkView>()->viewID());
  ASSERT_TRUE(stepUntil([&] { return c.client->view(static_cast<int>(id)) != nullptr; }));
  // A member forges a room creation and the room object's destruction.
  auto link = hub->makeLink();
  link->connect();
  uint32_t seq = 0;
  auto put = [&](const Message& m) { link->send(encode(m, ++seq), true); };
  put(Hello{kProtocolVersion, "1", "bot"});
  put(JoinRoom{"R"});
  step(3);
  put(Create{{10, 11}, "Box", {}, Quat{}, 0});
  put(Destroy{id});
  step(3);
  EXPECT_TRUE(logged("a room object from a member who is not the master client"));
  EXPECT_TRUE(logged("which actor 1 owns"));
  EXPECT_FALSE(c.client->view(10));
  EXPECT_TRUE(c.client->view(static_cast<int>(id)));
}

}  // namespace
}  // namespace outpost::net::test
