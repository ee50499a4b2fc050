// The lobby screen and the session start, several devices in one process on the embedded
// host. Other players of the service are "bots": raw links to the same host.
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/present/RenderComponents.h"
#include "game/multiplayer/MainMenuMultuplayeers.h"
#include "game/multiplayer/WeaponReady.h"
#include "game/player/UIControl.h"
#include "net/Network.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using namespace outpost::net;

class Lobby : public ::testing::Test {
 protected:
  std::shared_ptr<EmbeddedHost> host =
      std::make_shared<EmbeddedHost>(productTypes(), 3, [](const std::string&) {});
  std::vector<std::unique_ptr<World>> devices;
  struct Bot {
    std::unique_ptr<ClientTransport> link;
    uint32_t seq = 0;
  };
  std::vector<Bot> bots;

  World& device(NetSettings s = {}) {
    auto w = test::makeWorld(test::sourcePath("tests/game/multiplayer/fixtures"), devices.size() + 1);
    installNetwork(*w, s, host, devices.empty());
    EXPECT_TRUE(w->require<SceneLoader>().load("lobby").ok);
    devices.push_back(std::move(w));
    return *devices.back();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      for (auto& d : devices) d->step(1.0f / 60);
      for (auto& b : bots) {
        std::vector<TransportEvent> ev;
        b.link->poll(host->hub().now(), ev);
      }
    }
  }
  template <class F>
  bool stepUntil(F f, int limit = 600) {
    for (int i = 0; i < limit && !f(); ++i) step();
    return f();
  }
  // A player of the service in a room of its own making or joining.
  void bot(const std::string& room, bool create, bool listed = true) {
    Bot b;
    b.link = host->hub().makeLink();
    b.link->connect();
    auto put = [&](const Message& m) { b.link->send(encode(m, ++b.seq), true); };
    put(Hello{kProtocolVersion, "1", "bot"});
    if (create) put(CreateRoom{room, 4, listed, true});
    else put(JoinRoom{room});
    bots.push_back(std::move(b));
    step(2);
  }
  MainMenuMultuplayeers& lobby(World& w) { return *w.findPath("/Lobby")->getComponent<MainMenuMultuplayeers>(); }
  Client& client(World& w) { return w.require<Client>(); }
  std::string status(World& w) { return w.findPath("/Lobby/Status/Line")->getComponent<Text>()->text; }
  std::vector<GameObject*> rows(World& w) { return w.findGameObjectsWithTag("RoomList"); }
  std::string rowText(GameObject* row, const char* child) {
    for (auto* c : row->children())
      if (c->name() == child) return c->getComponent<Text>()->text;
    return "?";
  }
  void start(World& w) {
    w.step(1.0f / 60);
    lobby(w).StartCon();
    ASSERT_TRUE(stepUntil([&] { return lobby(w).IsConnect; }));
  }
};

TEST_F(Lobby, ConnectsWithAGuestNameAndShowsTheLobby) {
  World& a = device();
  start(a);
  std::string nick = a.prefs().getString("NickName");
  ASSERT_EQ(nick.rfind("Guest_", 0), 0u);
  int n = std::stoi(nick.substr(6));
  EXPECT_TRUE(n >= 0 && n < 99999);
  EXPECT_EQ(a.findPath("/Lobby/Nick")->getComponent<InputField>()->text, nick);
  EXPECT_EQ(client(a).playerName(), nick);
  EXPECT_FALSE(a.findPath("/Lobby/Status")->activeSelf());
  EXPECT_TRUE(a.findPath("/Lobby/Create")->activeSelf());
  EXPECT_TRUE(a.findPath("/Lobby/List")->activeSelf());
  EXPECT_TRUE(a.log().contains("Connected to Master --<"));
  EXPECT_TRUE(a.log().contains("Joined to Lobby"));
  // A stored empty name (saved from an empty field) makes the next start draw a new one.
  a.findPath("/Lobby/Nick")->getComponent<InputField>()->text = "";
  lobby(a).SaveNickName();
  EXPECT_EQ(a.prefs().getString("NickName"), "");
  lobby(a).IsConnect = false;
  lobby(a).StartCon();
  EXPECT_EQ(a.prefs().getString("NickName").rfind("Guest_", 0), 0u);
}

TEST_F(Lobby, RoomListCountsRowsAndFullService) {
  World& a = device();
  bot("Three", true), bot("Three", false), bot("Three", false);
  bot("Four", true), bot("Four", false), bot("Four", false), bot("Four", false);
  start(a);
  ASSERT_TRUE(stepUntil([&] { return rows(a).size() == 1; }));
  EXPECT_EQ(rowText(rows(a)[0], "Text"), "Three");
  EXPECT_EQ(rowText(rows(a)[0], "CountPlayers"), "3 / 4");
  EXPECT_EQ(a.findPath("/Lobby/Count")->getComponent<Text>()->text, "2");  // the full room counts
  // 20 players in rooms: no rows, only the full-service text.
  for (int r = 0; r < 3; ++r) {
    std::string name = "R" + std::to_string(r);
    bot(name, true), bot(name, false), bot(name, false), bot(name, false);
  }
  bot("Three", false);  // 4 + 4 + 12 = 20
  ASSERT_TRUE(stepUntil([&] { return client(a).playersInRooms() == 20; }));
  step();
  EXPECT_TRUE(rows(a).empty());
  EXPECT_TRUE(a.findPath("/Lobby/Status")->activeSelf());
  EXPECT_FALSE(a.findPath("/Lobby/List")->activeSelf());
  EXPECT_EQ(status(a), "The maximum limit of players on the server has been reached");
}

TEST_F(Lobby, CreateWithAnEmptyNameHiddenRoomsAndFailedJoins) {
  World& a = device();
  World& b = device();
  start(a);
  start(b);
  a.findPath("/Lobby/Create/Visible")->getComponent<Dropdown>()->setValue(1);
  lobby(a).CreateRoom();
  std::string name = lobby(a).NameRoom;
  ASSERT_EQ(name.rfind("Room_", 0), 0u);
  EXPECT_TRUE(a.log().contains("Create --> " + name));
  ASSERT_TRUE(stepUntil([&] { return a.sceneName() == "MultiPlayers"; }));
  EXPECT_TRUE(a.log().contains("Joined the Room"));
  step(5);
  EXPECT_TRUE(rows(b).empty());  // hidden: not listed
  // Missing and full rooms: nothing happens, the screen stays in the lobby.
  b.findPath("/Lobby/Find")->getComponent<InputField>()->text = "nowhere";
  lobby(b).FindRoomSelectet();
  step(5);
  EXPECT_TRUE(client(b).inLobby());
  EXPECT_EQ(b.sceneName(), "lobby");
  bot("Full", true), bot("Full", false), bot("Full", false), bot("Full", false);
  b.findPath("/Lobby/Find")->getComponent<InputField>()->text = "Full";
  lobby(b).FindRoomSelectet();
  step(5);
  EXPECT_TRUE(client(b).inLobby());
  // Typed by name, the hidden room takes him to the level.
  b.findPath("/Lobby/Find")->getComponent<InputField>()->text = name;
  lobby(b).FindRoomSelectet();
  ASSERT_TRUE(stepUntil([&] { return b.sceneName() == "MultiPlayers"; }));
  EXPECT_EQ(client(b).players().size(), 2u);
}

TEST_F(Lobby, JoinByRowUsesTheStoredNickname) {
  World& a = device();
  bot("Open", true);
  a.prefs().setString("NickName", "Scout");
  start(a);
  ASSERT_TRUE(stepUntil([&] { return rows(a).size() == 1; }));
  a.startPending();
  rows(a)[0]->getComponent<PlayerListing>()->EnterRoom();
  EXPECT_TRUE(a.log().contains("ENTER ROOM OpenNICKNAME Scout"));
  ASSERT_TRUE(stepUntil([&] { return client(a).inRoom(); }));
  EXPECT_EQ(client(a).player(client(a).localActor())->name, "Scout");
}

TEST_F(Lobby, VersionMismatchPromptsAndEndpointFailureFallsBack) {
  *host->versionAnswer() = "4\n";  // "4" with a line break is another version
  World& a = device();
  a.step(1.0f / 60);
  lobby(a).StartCon();
  // The screen keeps connecting, reaching the lobby and being turned away, with the prompt.
  ASSERT_TRUE(stepUntil([&] { return status(a) == "Please, UPDATE ORV-617 Episode 2 in the app store."; }, 120));
  EXPECT_FALSE(lobby(a).StatusVersion);
  EXPECT_FALSE(lobby(a).IsConnect);
  step(10);
  EXPECT_FALSE(client(a).inLobby());
  // No answer from the endpoint: the built-in "4" holds and the lobby works.
  NetSettings s;
  s.versionUrl = "http://127.0.0.1:9/";
  s.httpTimeout = 2;
  World& b = device(s);
  start(b);
  EXPECT_EQ(lobby(b).VersionInetNow, "4");
  EXPECT_TRUE(lobby(b).StatusVersion);
}

TEST_F(Lobby, WatchdogReconnectsEveryThreeSecondsAndBackToTheMenu) {
  World& a = device();
  client(a).setTransportFactory(nullptr, "nowhere");  // no service reachable
  a.step(1.0f / 60);
  lobby(a).StartCon();
  EXPECT_EQ(status(a), "Connect to server...");
  step(60 * 3 + 2);
  EXPECT_EQ(status(a), "The server is not responding. Reconnect to server ...");
  EXPECT_LT(lobby(a).timer_update, 1.0f);  // the watchdog runs again
  // The service comes back: the next round reaches the lobby and the watchdog rests.
  std::string error;
  ASSERT_TRUE(useService(client(a), "embedded", host.get(), error));
  ASSERT_TRUE(stepUntil([&] { return lobby(a).IsConnect; }, 60 * 4));
  step(60 * 4);
  EXPECT_EQ(lobby(a).timer_update, 10.0f);
  bot("Open", true);
  ASSERT_TRUE(stepUntil([&] { return rows(a).size() == 1; }));
  lobby(a).BackMainMenu();
  step();
  EXPECT_TRUE(rows(a).empty());
  EXPECT_EQ(client(a).state(), ClientState::Disconnected);
  EXPECT_TRUE(a.findPath("/Menu")->activeSelf());
  EXPECT_FALSE(a.findPath("/Lobby")->activeSelf());
  step(60 * 4);
  EXPECT_EQ(client(a).state(), ClientState::Disconnected);  // an inactive screen stays quiet
}

// ---------------------------------------------------------------- session start

class Session : public Lobby {
 protected:
  World& member(const std::string& nick, int pistol, int rifle, bool create) {
    World& w = device();
    w.prefs().setString("NickName", nick);
    w.prefs().setInt("Selected_pistol", pistol);
    w.prefs().setInt("Selected_avtomat", rifle);
    start(w);
    if (create) client(w).createRoom("S", {});
    else client(w).joinRoom("S");
    EXPECT_TRUE(stepUntil([&] { return w.sceneName() == "MultiPlayers" && client(w).inRoom(); }));
    step(2);
    w.findPath("/GameManagerConnection")->setActive(true);
    step(2);
    return w;
  }
  std::vector<GameObject*> players(World& w) { return w.findGameObjectsWithTag("Player"); }
  GameObject* copyOf(World& w, int actor) {
    for (GameObject* p : players(w))
      if (p->getComponent<NetworkView>()->ownerActor() == actor) return p;
    return nullptr;
  }
};

TEST_F(Session, EachMemberCreatesSpawnersTheMasterTheGeneratorsAndTheRosterReachesLateJoiners) {
  World& a = member("Admin", 2, 3, true);
  EXPECT_TRUE(a.findPath("/Laptop")->activeSelf());
  ASSERT_EQ(players(a).size(), 1u);
  EXPECT_EQ(players(a)[0]->name(), "Admin");
  EXPECT_EQ(a.findAll("gerador2").size(), 1u);
  step(90);  // the first broadcast, about a second after the start
  World& b = member("Bob", 1, 0, false);
  ASSERT_TRUE(stepUntil([&] { return players(a).size() == 2 && players(b).size() == 2; }));
  EXPECT_EQ(a.findAll("SpawnerNet").size() + a.findAll("SpawnerNet2").size(), 4u);  // 2n for n members
  EXPECT_EQ(b.findAll("gerador2").size(), 1u);  // the master's only
  EXPECT_EQ(copyOf(b, 2)->name(), "Friends");
  // Within about a second Bob sees Admin's weapons and name on Admin's copy.
  step(75);
  GameObject* admin = copyOf(b, 1);
  ASSERT_TRUE(admin);
  EXPECT_TRUE(b.findPath(admin->path() + "/Guns/P2")->activeSelf());
  EXPECT_FALSE(b.findPath(admin->path() + "/Guns/P1")->activeSelf());
  EXPECT_EQ(b.findPath(admin->path() + "/Tag/Text")->getComponent<TextMesh>()->text, "Admin");
  EXPECT_TRUE(b.findPath(admin->path() + "/Tag")->activeSelf());  // other players' tags show
  auto& hub = *b.findPath(admin->path() + "/UI")->getComponent<UIControl>();
  EXPECT_EQ(hub.sound_avtomat, 5);
  EXPECT_FLOAT_EQ(hub.speed_fire_avtovat, 0.15f);
  EXPECT_EQ(hub.player->name(), "Admin");  // the body bears the nickname
  // Bob has no rifle: he sends none, so his copy on Admin's device keeps Admin's own rifle.
  GameObject* bob = copyOf(a, 2);
  ASSERT_TRUE(bob);
  EXPECT_TRUE(a.findPath(bob->path() + "/Guns/P1")->activeSelf());
  EXPECT_EQ(a.findPath(bob->path() + "/UI")->getComponent<UIControl>()->sound_avtomat, 5);
  EXPECT_FALSE(a.findPath(copyOf(a, 1)->path() + "/Tag")->activeSelf());  // his own tag stays hidden
  // Admin leaves: Bob becomes master and creates no generators again.
  client(a).leaveRoom();
  ASSERT_TRUE(stepUntil([&] { return client(b).isMasterClient(); }));
  step(5);
  EXPECT_EQ(b.findAll("gerador2").size(), 1u);  // the room's: they stay, and none are made again
  EXPECT_EQ(players(b).size(), 1u);
}

}  // namespace
}  // namespace outpost
