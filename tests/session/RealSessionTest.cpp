// A four-player session over UDP against the real outpost-server process, played by bots.
//
// The bots are four Worlds of the game in this one process (the product's types and content,
// each with its own preference store, its own network client on its own UDP socket and its
// own automation console), not four `outpost --headless` processes: the console lines they are
// driven by are the ones a headless script would send, but one process can step the four
// frame by frame in a fixed order with a fixed frame time, read every device's state directly
// when it checks that the devices agree, and bound every wait by frames. Frames are paced at
// real time, because the packets between them travel through the kernel (and, in the fault
// run, through a link with real delay).
//
// The service: by default an outpost-server started here on loopback. The fault run
// (tests/session/fault_run.sh) starts the server in a network namespace of its own, runs this
// test in another, and names the server with OUTPOST_SESSION_SERVICE (host:port) and
// OUTPOST_SESSION_VERSION_URL.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/Engine.h"
#include "engine/console/Console.h"
#include "engine/present/RenderComponents.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/multiplayer/GameManagerConnect.h"
#include "game/multiplayer/WeaponReady.h"
#include "game/player/UIControl.h"
#include "net/Network.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using namespace outpost::net;
using Json = nlohmann::json;

struct Bot {
  std::string nick;
  std::unique_ptr<World> world;
  std::unique_ptr<Console> console;
  Client* client = nullptr;
};

class RealSession : public ::testing::Test {
 protected:
  std::unique_ptr<test::ServerProcess> server;
  std::string service, versionUrl;
  std::vector<Bot> bots;
  std::string roomName;
  bool faultRun = false;
  std::chrono::steady_clock::time_point clock0;
  long frames = 0;

  void SetUp() override {
    const char* s = std::getenv("OUTPOST_SESSION_SERVICE");
    const char* v = std::getenv("OUTPOST_SESSION_VERSION_URL");
    if (s && *s) {
      faultRun = true;
      service = s;
      versionUrl = v ? v : "";
    } else {
      server = std::make_unique<test::ServerProcess>(
          std::vector<std::string>{"--bind", "127.0.0.1", "--port", "0", "--http-port", "0"});
      ASSERT_TRUE(server->ports.is_object()) << "outpost-server gave no ports";
      service = "127.0.0.1:" + std::to_string(server->ports["udp"].get<int>());
      versionUrl = "http://127.0.0.1:" + std::to_string(server->ports["http"].get<int>()) + "/";
    }
    clock0 = std::chrono::steady_clock::now();
  }

  Bot& bot(const std::string& nick, int pistol, int rifle) {
    Bot b;
    b.nick = nick;
    b.world = std::make_unique<World>(productTypes(), bots.size() + 1);
    EngineOptions o;
    o.contentRoot = test::sourcePath("content");
    installEngine(*b.world, o);
    NetSettings s;
    s.service = service;
    s.versionUrl = versionUrl;
    s.httpTimeout = 5;
    b.client = &installNetwork(*b.world, s, nullptr, false);
    b.console = std::make_unique<Console>(*b.world);
    b.world->prefs().setString("NickName", nick);
    b.world->prefs().setString("Lang", "EN");
    b.world->prefs().setInt("Selected_pistol", pistol);
    b.world->prefs().setInt("Selected_avtomat", rifle);
    bots.push_back(std::move(b));
    return bots.back();
  }

  // One console line on a bot; a refused line fails the test.
  Json run(Bot& b, const std::string& line) {
    Json answer = b.console->run(line);
    EXPECT_TRUE(answer.value("ok", false)) << b.nick << ": " << line << " -> " << answer.dump();
    return answer;
  }

  // Every bot n frames of 1/60 s, in order; frames keep to real time.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      for (auto& b : bots) b.world->step(1.0f / 60);
      ++frames;
      auto due = clock0 + std::chrono::microseconds(frames * 1000000 / 60);
      std::this_thread::sleep_until(due);
    }
  }
  template <class F>
  bool stepUntil(F done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) step();
    return done();
  }
  bool all(std::function<bool(Bot&)> f) {
    for (auto& b : bots)
      if (!f(b)) return false;
    return true;
  }

  static std::vector<GameObject*> players(Bot& b) { return b.world->findGameObjectsWithTag("Player"); }
  // Bot `of`'s player as `on`'s device shows it.
  GameObject* copyOf(Bot& on, const Bot& of) {
    int actor = of.client->localActor();
    for (GameObject* p : players(on))
      if (p->getComponent<NetworkView>()->ownerActor() == actor) return p;
    return nullptr;
  }
  UIControl& hubOf(Bot& on, const Bot& of) {
    for (GameObject* c : copyOf(on, of)->children())
      if (c->name() == "UI" && c->getComponent<UIControl>()) return *c->getComponent<UIControl>();
    throw std::runtime_error("a player without its hub");
  }
  // A field read through the console (the reflection registry), so that these checks need no
  // header of the behaviour they read.
  Json field(Bot& b, const std::string& path, const std::string& typeField) {
    return b.console->run("get " + path + " " + typeField).value("value", Json());
  }
  static std::string vec(Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
  }
  // Puts the bot's own player there; his walking carries the position to the other devices.
  void place(Bot& b, Vec3 at) { run(b, "set " + copyOf(b, b)->path() + " position " + vec(at)); }
  static std::string stationPath(Bot& b, int k) {
    GameObject* o = b.world->find("gerador2/Generate_" + std::to_string(k) + "/0" + std::to_string(k));
    return o ? o->path() : "";
  }
  // True when this build has the behaviour (registered under that type name).
  static bool built(const std::string& type) { return productTypes().find(type) != nullptr; }
  // A line on every bot's console at once, then a frame.
  void everyBot(const std::function<std::string(Bot&)>& line) {
    for (auto& b : bots) run(b, line(b));
    step();
  }

  // Lobby to level: every bot connects from the lobby screen, the first creates the room by
  // its name, the others join by the room's row in the list; the room follows the master into
  // "MultiPlayers", and each member's session start creates his share over the network.
  void playToTheLevel() {
    const char* nicks[] = {"Ann", "Bob", "Cid", "Dee"};
    for (int i = 0; i < 4; ++i) bot(nicks[i], 1 + i % 3, i % 4);
    for (auto& b : bots) {
      run(b, "load multiplayer/lobby");
      run(b, "set /UI_LOBBY/DisplayMultu active true");
      run(b, "call /UI_LOBBY/DisplayMultu MainMenuMultuplayeers.StartCon");
    }
    ASSERT_TRUE(stepUntil([&] { return all([](Bot& b) { return b.client->inLobby(); }); }, 20))
        << "not every bot reached the lobby";
    Bot& host = bots[0];
    // A room name of each test's own: the fault run's tests share one server, where a room
    // keeps its seats a while for members who dropped out.
    static int sessions = 0;
    roomName = "Outpost " + std::to_string(++sessions);
    run(host, "set /UI_LOBBY/DisplayMultu/Create/Name InputField.text \"" + roomName + "\"");
    run(host, "click /UI_LOBBY/DisplayMultu/Create/CreateRoom");
    ASSERT_TRUE(stepUntil([&] { return host.client->inRoom() && host.world->sceneName() == "MultiPlayers"; }, 20));
    for (size_t i = 1; i < bots.size(); ++i) {
      Bot& b = bots[i];
      // The room's row shows in this bot's list once the lobby's update arrives.
      // Rooms of earlier tests may still be listed (their seats are held a while), so the row
      // is the one that reads this test's room name.
      std::string row;
      ASSERT_TRUE(stepUntil([&] {
        run(b, "call /UI_LOBBY/DisplayMultu MainMenuMultuplayeers.FindRoomA");
        Json rows = b.console->run("tag RoomList")["paths"];
        for (const auto& path : rows) {
          std::string p = path.get<std::string>();
          if (b.console->run("text " + p + "/Text")["text"] == roomName) row = p;
        }
        return !row.empty();
      }, 20)) << b.nick << " never saw the room " << roomName << " in the list";
      run(b, "click " + row);
      ASSERT_TRUE(stepUntil([&] { return b.client->inRoom() && b.world->sceneName() == "MultiPlayers"; }, 20))
          << b.nick << " did not follow the room into the level";
    }
    ASSERT_TRUE(stepUntil([&] { return all([](Bot& b) { return b.client->players().size() == 4; }); }, 20));
    step();
    // The level's start: what the menu's start button does in the networked level.
    for (auto& b : bots) {
      run(b, "set /GameManagerConnection active true");
      step();
    }
    ASSERT_TRUE(stepUntil([&] { return all([](Bot& b) { return players(b).size() == 4; }); }, 20))
        << "not every device shows the four players";
  }
};

TEST_F(RealSession, FourBotsFromTheLobbyIntoTheLevelOverUdp) {
  playToTheLevel();
  if (HasFatalFailure()) return;
  // One room of four with one master on every device, all in the level.
  for (auto& b : bots) {
    EXPECT_EQ(b.client->roomName(), roomName) << b.nick;
    EXPECT_EQ(b.client->masterActor(), 1) << b.nick;
    EXPECT_EQ(b.world->sceneName(), "MultiPlayers");
  }
  // Each device shows each member's player once, owned by that member, the master's
  // generators once, and two spawners of every member (the session start's own templates).
  step();
  for (auto& b : bots) {
    std::map<int, int> owners;
    for (GameObject* p : players(b)) ++owners[p->getComponent<NetworkView>()->ownerActor()];
    EXPECT_EQ(owners, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}})) << b.nick;
    auto& start = *b.world->findPath("/GameManagerConnection")->getComponent<GameManagerConnect>();
    EXPECT_EQ(b.world->findAll(start.generators->name()).size(), 1u) << b.nick;
    EXPECT_EQ(b.world->findAll(start.EnemyCreator->name()).size() + b.world->findAll(start.EnemyCreator2->name()).size(),
              8u)
        << b.nick;
  }
  // Within about a second every device shows every player's nickname on his name tag.
  auto tagText = [](GameObject* p) {
    GameObject* text = p->getComponent<WeaponReady>()->NickName_Text.get();
    return text && text->getComponent<TextMesh>() ? text->getComponent<TextMesh>()->text : std::string("(none)");
  };
  auto nickOf = [&](GameObject* p) { return bots[size_t(p->getComponent<NetworkView>()->ownerActor() - 1)].nick; };
  stepUntil([&] {
    return all([&](Bot& b) {
      for (GameObject* p : players(b))
        if (tagText(p) != nickOf(p)) return false;
      return true;
    });
  }, 5);
  for (auto& b : bots)
    for (GameObject* p : players(b)) EXPECT_EQ(tagText(p), nickOf(p)) << "on " << b.nick << "'s device";
  if (server) EXPECT_TRUE(server->waitFor("room '" + roomName + "' created"));
}

TEST_F(RealSession, EveryDeviceSeesEachPlayerWalkLookAndPauseTheRoom) {
  playToTheLevel();
  if (HasFatalFailure()) return;
  // The four spread out (each his own player; his walking sends the position to the others).
  for (size_t i = 0; i < bots.size(); ++i) {
    Vec3 at = copyOf(bots[i], bots[i])->transform().position() + Vec3{3.0f * float(i), 0, 2.0f * float(i)};
    run(bots[i], "set " + copyOf(bots[i], bots[i])->path() + " position [" + std::to_string(at.x) + ", " +
                     std::to_string(at.y) + ", " + std::to_string(at.z) + "]");
  }
  step();
  std::vector<Vec3> placed;
  std::vector<float> facing;
  for (auto& b : bots) {
    placed.push_back(copyOf(b, b)->transform().position());
    facing.push_back(copyOf(b, b)->transform().eulerAngles().y);
  }
  // Each walks forward a second (a finger pushed up on the left half of his screen) and looks
  // about (a finger dragged on the right half).
  everyBot([](Bot&) { return "touch 1 Began 200 200"; });
  everyBot([](Bot&) { return "touch 2 Began 1500 500"; });
  for (int f = 0; f < 60; ++f) {
    everyBot([](Bot&) { return "touch 1 Moved 200 320"; });
    everyBot([f](Bot&) { return "touch 2 Moved " + std::to_string(1500 + 4 * f) + " 520"; });
  }
  everyBot([](Bot&) { return "touch 1 Ended 200 320"; });
  everyBot([](Bot&) { return "touch 2 Ended 1740 520"; });
  // Every device shows every player where his own device has him, turned as he turned (the
  // others see the yaw only); checked once the last calls had time to arrive.
  auto agreed = [&](Bot& on, Bot& of) {
    GameObject *mine = copyOf(of, of), *seen = copyOf(on, of);
    float yawApart = std::fmod(std::abs(mine->transform().eulerAngles().y - seen->transform().eulerAngles().y), 360.0f);
    return Vec3::distance(mine->transform().position(), seen->transform().position()) < 0.01f &&
           std::min(yawApart, 360 - yawApart) < 0.5f;
  };
  stepUntil([&] {
    return all([&](Bot& on) { return all([&](Bot& of) { return agreed(on, of); }); });
  }, 6);
  for (size_t i = 0; i < bots.size(); ++i) {
    Bot& of = bots[i];
    EXPECT_GT(Vec3::distance(copyOf(of, of)->transform().position(), placed[i]), 1.0f) << of.nick << " did not walk";
    EXPECT_GT(std::abs(copyOf(of, of)->transform().eulerAngles().y - facing[i]), 5.0f) << of.nick << " did not turn";
    for (auto& on : bots)
      EXPECT_TRUE(agreed(on, of)) << of.nick << " as " << on.nick << "'s device shows him: at "
                                  << vec(copyOf(on, of)->transform().position()) << " turned "
                                  << copyOf(on, of)->transform().eulerAngles().y << ", on his own at "
                                  << vec(copyOf(of, of)->transform().position()) << " turned "
                                  << copyOf(of, of)->transform().eulerAngles().y << "; " << on.nick << "'s client "
                                  << stateName(on.client->state()) << " with " << on.client->players().size()
                                  << " players";
  }

  // Cid pauses: every device stops, Cid alone may continue; the others wait for him.
  Bot& cid = bots[2];
  run(cid, "call " + hubOf(cid, cid).gameObject().path() + " UIControl.PauseGame");
  ASSERT_TRUE(stepUntil([&] { return all([](Bot& b) { return b.world->timeScale() == 0; }); }, 5))
      << "the pause did not reach every device";
  for (auto& b : bots) {
    UIControl& own = hubOf(b, b);
    EXPECT_TRUE(own.Pause->activeSelf()) << b.nick;
    std::string caption = own.text_pause->getComponent<Text>()->text;
    if (&b == &cid) {
      EXPECT_EQ(caption, "PAUSE");
      EXPECT_TRUE(own.Btn_continue->activeSelf());
    } else {
      EXPECT_EQ(caption, "PAUSE\n(waiting for the player)") << b.nick;
      EXPECT_FALSE(own.Btn_continue->activeSelf()) << b.nick;
    }
  }
  run(cid, "click " + hubOf(cid, cid).Btn_continue->path());
  ASSERT_TRUE(stepUntil([&] { return all([](Bot& b) { return b.world->timeScale() == 1; }); }, 5))
      << "the continue did not reach every device";
  for (auto& b : bots) EXPECT_FALSE(hubOf(b, b).Pause->activeSelf()) << b.nick;
}

// The room's generators to the finale. Each bot restores one station from his own device
// (work started with the hub's take; the bot then sets his station to 96 % on his own device so
// that the run stays short: the last points come at the real rate and reach the room as the
// game sends them), while every frame checks that every device shows the same progress within
// one refresh. Then the laptop, the distress call, the helicopter and a boarding; the dialogue
// clocks and the helicopter's countdown are shortened the same way, on the devices that own them.
TEST_F(RealSession, GeneratorProgressEqualOnEveryDeviceWithinOneRefreshToTheFinale) {
  if (!built("Settings_Generators") || !built("generate")) GTEST_SKIP() << "the networked generators are not in this build";
  playToTheLevel();
  if (HasFatalFailure()) return;
  Bot& master = bots[0];
  auto holderPath = [](Bot& b) { GameObject* o = b.world->find("gerador2/Settings"); return o ? o->path() : ""; };
  ASSERT_TRUE(stepUntil([&] { return all([&](Bot& b) { return !holderPath(b).empty() && !stationPath(b, 4).empty(); }); }, 10))
      << "not every device has the master's generators";
  // What a device sends reaches the others after the link's delay both ways, later after a
  // loss (a resend; reliable calls also wait for the lost one before them). So a device may
  // show a percentage or a countdown up to `lag` behind the one who drives it, and anything
  // else (a late call, the jump of a shortened station) for no longer than one refresh: the
  // holder's relay period of 5 s on the faulty link, a quarter second on loopback.
  const double lag = faultRun ? 1.0 : 0.2;         // seconds
  const double percentSlack = 2 * lag;             // the work's 2 points a second
  const int refresh = faultRun ? 5 * 60 : 15;      // frames
  const int countRefresh = 5 * 60;
  std::vector<int> apartStatus(bots.size(), 0), apartCount(bots.size(), 0);
  int compared = 0;
  auto compare = [&] {
    double masterTime = field(master, holderPath(master), "Settings_Generators.gererate_time").get<double>();
    int masterCount = field(master, holderPath(master), "Settings_Generators.ready_generate").get<int>();
    for (size_t i = 1; i < bots.size(); ++i) {
      Bot& b = bots[i];
      bool same = true;
      for (int k = 1; k <= 4; ++k) {
        Bot& worker = bots[size_t(k - 1)];
        double here = field(b, stationPath(b, k), "generate.status").get<double>();
        double there = field(worker, stationPath(worker, k), "generate.status").get<double>();
        bool done = field(worker, stationPath(worker, k), "generate.complite").get<bool>();
        if (!done && std::abs(here - there) > percentSlack) same = false;
      }
      double t = field(b, holderPath(b), "Settings_Generators.gererate_time").get<double>();
      if (std::abs(t - masterTime) > lag) same = false;
      apartStatus[i] = same ? 0 : apartStatus[i] + 1;
      int count = field(b, holderPath(b), "Settings_Generators.ready_generate").get<int>();
      apartCount[i] = count == masterCount ? 0 : apartCount[i] + 1;
      ASSERT_LE(apartStatus[i], refresh) << b.nick << " showed other station percentages or another countdown too long";
      ASSERT_LE(apartCount[i], countRefresh) << b.nick << " showed another count of restored stations too long";
      ++compared;
    }
  };
  auto stepComparing = [&](auto done, double seconds) {
    for (int f = 0; f < int(seconds * 60) && !done(); ++f) {
      step();
      compare();
      if (HasFatalFailure()) return false;
    }
    return done();
  };
  // Every bot walks into his station and takes it with the hub's take button.
  for (int k = 1; k <= 4; ++k) {
    Bot& b = bots[size_t(k - 1)];
    GameObject* st = b.world->find("gerador2/Generate_" + std::to_string(k));
    place(b, st->transform().transformPoint(Vec3{0.6f, 1, -2}));
  }
  ASSERT_TRUE(stepComparing([&] { return all([&](Bot& b) { return hubOf(b, b).btn_take->activeInHierarchy(); }); }, 10))
      << "the take button did not show to every bot at his station";
  everyBot([&](Bot& b) { return "click " + hubOf(b, b).btn_take->path(); });
  ASSERT_TRUE(stepComparing([&] {
    return all([&](Bot& on) {
      for (int k = 1; k <= 4; ++k)
        if (!field(on, stationPath(on, k), "generate.ready").get<bool>()) return false;
      return true;
    });
  }, 10)) << "the work did not start on every device";
  stepComparing([] { return false; }, 2);  // the real rate for a moment
  for (int k = 1; k <= 4; ++k) {
    Bot& b = bots[size_t(k - 1)];
    run(b, "set " + stationPath(b, k) + " generate.status 96");
  }
  ASSERT_TRUE(stepComparing([&] {
    return all([&](Bot& b) {
      return field(b, holderPath(b), "Settings_Generators.ready_generate").get<int>() == 4;
    });
  }, 20)) << "the four stations were not counted on every device";
  // Complete on every device by the holder's next relay at the latest.
  ASSERT_TRUE(stepComparing([&] {
    return all([&](Bot& b) { return field(b, holderPath(b), "Settings_Generators.generate_complete").get<bool>(); });
  }, 6)) << "the generators were not complete on every device within one relay";
  for (auto& b : bots)
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(field(b, stationPath(b, k), "generate.complite").get<bool>()) << b.nick;
  EXPECT_GT(compared, 3 * 60);

  // Bob reports at the laptop: the dialogue runs on every device, and its distress call (at
  // 27 s of the dialogue's clock, shortened here) starts the helicopter's countdown everywhere.
  if (!built("Mission")) GTEST_SKIP() << "the networked mission is not in this build";
  Bot& bob = bots[1];
  place(bob, bob.world->findPath("/Computer_Laptop")->transform().position() + Vec3{0, 1, 0});
  ASSERT_TRUE(stepUntil([&] {
    return all([&](Bot& b) { return field(b, "/Computer_Laptop", "Mission.mission_complete").get<bool>(); });
  }, 10)) << "the report did not reach every device";
  place(bob, copyOf(bob, bob)->transform().position() + Vec3{6, 0, 6});
  everyBot([](Bot&) { return "set /Computer_Laptop Mission.time 26"; });
  ASSERT_TRUE(stepUntil([&] {
    return all([&](Bot& b) { return field(b, holderPath(b), "Settings_Generators.operation_sos").get<bool>(); });
  }, 10)) << "the distress call did not reach every device";
  // The master's countdown is the room's: shortened on his device, it ends on every device.
  // (Every device makes the distress call, each at its own dialogue's moment, and each call
  // starts the 180 s again: shortened again after a late one.)
  ASSERT_TRUE(stepUntil([&] {
    if (field(master, holderPath(master), "Settings_Generators.gererate_time").get<double>() > 5)
      run(master, "set " + holderPath(master) + " Settings_Generators.gererate_time 3");
    return all([&](Bot& b) { return !field(b, holderPath(b), "Settings_Generators.operation_sos").get<bool>(); });
  }, 15)) << "the helicopter did not arrive on every device";
  step();
  for (auto& b : bots) {
    EXPECT_TRUE(b.world->findPath("/Boss")->activeSelf()) << b.nick;
    EXPECT_TRUE(b.world->findPath("/Vertolet")->activeSelf()) << b.nick;
  }
  // The second dialogue's wait (shortened), then Dee boards: the final screen on his device,
  // his player gone from every device, the others still playing.
  everyBot([](Bot&) { return "set /Computer_Laptop Mission.time 60"; });
  step(30);
  Bot& dee = bots[3];
  GameObject* deeHere = copyOf(dee, dee);
  // He walks onto the pad from a few metres off, facing it: the others' copies of him follow
  // his position calls onto it as well.
  Vec3 pad = dee.world->findPath("/Extraction")->transform().position();
  Json size = field(dee, "/Extraction", "BoxCollider.size");
  float halfDepth = size.is_array() ? size[2].get<float>() / 2 : 5;
  Vec3 from = pad + Vec3{0, 1, -(halfDepth + 3)};
  place(dee, from);
  run(dee, "set " + deeHere->path() + " rotation [0, 0, 0]");
  step(3);
  run(dee, "touch 1 Began 200 200");
  ASSERT_TRUE(stepUntil([&] {
    run(dee, "touch 1 Moved 200 320");
    return dee.world->findPath("/End_UI")->activeSelf();
  }, 10)) << "Dee's final screen";
  run(dee, "touch 1 Ended 200 320");
  ASSERT_TRUE(stepUntil([&] {
    return all([&](Bot& b) { return &b == &dee || !copyOf(b, dee) || !copyOf(b, dee)->activeSelf(); });
  }, 10)) << "Dee still shows on another device: at " << vec(copyOf(bots[0], dee)->transform().position())
           << " on Ann's, the pad at " << vec(pad) << ", Dee boarded at " << vec(deeHere->transform().position());
  EXPECT_FALSE(deeHere->activeSelf());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(bots[i].world->findPath("/End_UI")->activeSelf()) << bots[i].nick;
    EXPECT_TRUE(copyOf(bots[i], bots[i])->activeSelf()) << bots[i].nick;
  }
}

// Monsters of the master's spawners on every device: each bot kills one from his own device
// (a hit on the monster's body big enough for its health, as his own shot would pass it on);
// every device counts each kill once, for its own player.
TEST_F(RealSession, EveryKillCountedOnceOnEveryDevice) {
  if (!built("MonsterOnline")) GTEST_SKIP() << "the networked monsters are not in this build";
  playToTheLevel();
  if (HasFatalFailure()) return;
  auto monsters = [](Bot& b) {
    std::map<int, GameObject*> byView;
    for (GameObject* o : b.world->roots())
      if (o->activeSelf() && o->getComponent("MonsterOnline") && o->getComponent<NetworkView>())
        byView[o->getComponent<NetworkView>()->viewID()] = o;
    return byView;
  };
  // Four monsters that every device holds.
  std::vector<int> ids;
  ASSERT_TRUE(stepUntil([&] {
    ids.clear();
    for (auto& [id, o] : monsters(bots[0])) {
      bool everywhere = all([&, id = id](Bot& b) { return monsters(b).count(id) > 0; });
      if (everywhere) ids.push_back(id);
    }
    return ids.size() >= 4;
  }, 60)) << "four monsters never stood on every device";
  ids.resize(4);
  std::vector<int> before;
  for (auto& b : bots) before.push_back(b.world->prefs().getInt("Kill"));
  for (size_t i = 0; i < 4; ++i) {
    Bot& shooter = bots[i];
    GameObject* m = monsters(shooter).at(ids[i]);
    run(shooter, "call " + m->path() + "/Model/Pozvonok ShotAim.Shot 100000");
  }
  ASSERT_TRUE(stepUntil([&] {
    return all([&](Bot& b) {
      for (int id : ids) {
        auto here = monsters(b);
        if (here.count(id) && !field(b, here.at(id)->path(), "HeathController.DIE").get<bool>()) return false;
      }
      return true;
    });
  }, 10)) << "not every monster died on every device";
  step(faultRun ? 90 : 10);  // any second count would have come by now
  for (size_t i = 0; i < bots.size(); ++i) {
    Bot& b = bots[i];
    EXPECT_EQ(b.world->prefs().getInt("Kill") - before[i], 4) << b.nick << "'s device";
    EXPECT_EQ(field(b, hubOf(b, b).gameObject().path(), "UIControl.CountKill").get<int>(), 4) << b.nick;
    for (auto& other : bots)
      if (&other != &b) EXPECT_EQ(field(b, hubOf(b, other).gameObject().path(), "UIControl.CountKill").get<int>(), 0);
  }
}

}  // namespace
}  // namespace outpost
