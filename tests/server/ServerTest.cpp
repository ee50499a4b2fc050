// The real outpost-server process on loopback: real UDP packets from hostile and honest peers,
// Worlds connected over UDP reaching one room and one level, and the version endpoint over
// HTTP and over HTTPS with a CA made for the test. Every loop is bounded.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "net/Client.h"
#include "net/Enet.h"
#include "net/HttpClient.h"
#include "tests/support/Headless.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UdpWorlds.h"

namespace outpost::net {
namespace {

using test::ServerProcess;
using test::stepUntil;
using test::udpWorld;

TEST(Server, HostilePacketsAreDroppedAndLoggedAndTheRoomGoesOn) {
  ServerProcess server({"--bind", "127.0.0.1", "--port", "0", "--http-port", "-1"});
  ASSERT_TRUE(server.ports.is_object()) << "no JSON first line";
  uint16_t port = server.ports["udp"];
  std::vector<std::unique_ptr<World>> ws;
  ws.push_back(udpWorld(port, "Ann"));
  Client& ann = ws[0]->require<Client>();
  ASSERT_TRUE(ann.connect());
  ASSERT_TRUE(stepUntil(ws, [&] { return ann.inLobby(); }));
  ann.createRoom("R", {});
  ASSERT_TRUE(stepUntil(ws, [&] { return ann.inRoom(); }));

  // A hostile peer speaks ENet over real UDP but sends what it likes.
  auto evil = makeEnetTransport("127.0.0.1", port);
  evil->connect();
  std::vector<TransportEvent> events;
  bool up = false;
  for (int i = 0; i < 500 && !up; ++i) {
    evil->poll(0, events);
    for (auto& e : events) up |= e.type == TransportEvent::Type::Connected;
    events.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(up);
  uint32_t seq = 0;
  auto put = [&](const Message& m) { evil->send(encode(m, ++seq), true); };
  put(Hello{kProtocolVersion, "1", "Eve"});
  put(JoinRoom{"R"});
  for (int i = 0; i < 300; ++i) {
    evil->poll(0, events);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (ann.players().size() == 2) break;
    for (auto& w : ws) w->step(1.0f / 60);
  }
  ASSERT_EQ(ann.players().size(), 2u);
  Bytes call = encode(Call{1001, "WriteNickName", {Value(std::string("x"))}}, seq + 1);
  evil->send(Bytes{0xDE, 0xAD, 0xBE, 0xEF}, true);                      // garbage
  evil->send(Bytes(call.begin(), call.end() - 3), true);               // truncated
  evil->send(Bytes(kMaxPacketBytes + 10, 7), true);                     // oversized
  evil->send(encode(Create{{1001}, "Box", {}, {0, 0, 0, 1}, 0}, ++seq), true);  // actor 1's range
  evil->send(encode(Create{{2001}, "Box", {}, {0, 0, 0, 1}, 0}, seq), true);    // a replay of a sequence
  evil->send(encode(Stream{1001, 1, {Value(int32_t{1})}}, 1), false);  // a stream of another's view
  for (int i = 0; i < 20; ++i) {
    evil->poll(0, events);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (const char* why : {"malformed", "bytes (the most is", "outside its range", "replayed"})
    EXPECT_TRUE(server.waitFor(why)) << why;
  // The service and the room go on: a new member comes in with the next actor number.
  ws.push_back(udpWorld(port, "Bob"));
  Client& bob = ws[1]->require<Client>();
  ASSERT_TRUE(bob.connect());
  ASSERT_TRUE(stepUntil(ws, [&] { return bob.inLobby(); }));
  bob.joinRoom("R");
  ASSERT_TRUE(stepUntil(ws, [&] { return bob.inRoom(); }));
  EXPECT_EQ(bob.localActor(), 3);
  EXPECT_EQ(bob.players().size(), 3u);
  evil->disconnect();
}

TEST(Server, FourDevicesOverUdpReachOneRoomAndOneLevel) {
  ServerProcess server({"--bind", "127.0.0.1", "--port", "0", "--http-port", "-1"});
  ASSERT_TRUE(server.ports.is_object());
  uint16_t port = server.ports["udp"];
  std::vector<std::unique_ptr<World>> ws;
  for (int i = 0; i < 4; ++i) ws.push_back(udpWorld(port, "P" + std::to_string(i)));
  for (auto& w : ws) ASSERT_TRUE(w->require<Client>().connect());
  ASSERT_TRUE(stepUntil(ws, [&] {
    for (auto& w : ws) if (!w->require<Client>().inLobby()) return false;
    return true;
  }));
  ws[0]->require<Client>().createRoom("Squad", {});
  ASSERT_TRUE(stepUntil(ws, [&] { return ws[0]->require<Client>().inRoom(); }));
  ws[0]->require<Client>().loadLevel("demo");
  for (int i = 1; i < 4; ++i) ws[i]->require<Client>().joinRoom("Squad");
  ASSERT_TRUE(stepUntil(ws, [&] {
    for (auto& w : ws)
      if (!w->require<Client>().inRoom() || w->sceneName() != "demo" || w->require<Client>().players().size() != 4) return false;
    return true;
  }));
  for (auto& w : ws) {
    EXPECT_EQ(w->require<Client>().players().size(), 4u);
    EXPECT_EQ(w->require<Client>().masterActor(), 1);
  }
  EXPECT_TRUE(server.waitFor("room 'Squad' created"));
  // A fifth is turned away: four seats at most.
  ws.push_back(udpWorld(port, "P4"));
  Client& fifth = ws[4]->require<Client>();
  fifth.connect();
  ASSERT_TRUE(stepUntil(ws, [&] { return fifth.inLobby(); }));
  fifth.joinRoom("Squad");
  stepUntil(ws, [&] { return fifth.state() != ClientState::Joining; }, 300);
  EXPECT_FALSE(fifth.inRoom());
  EXPECT_TRUE(server.waitFor("is full"));
}

std::string postVersion(World& w, const std::string& url) {
  auto& http = w.require<HttpClient>();
  std::string got = "(none)";
  bool done = false;
  http.post(url, {{"myField", "myData"}}, [&](const HttpResult& r) {
    got = r.ok ? r.body : "error: " + r.error;
    done = true;
  });
  for (int i = 0; i < 1000 && !done; ++i) {
    w.step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return got;
}

TEST(Server, VersionEndpointOverHttpAndHttpsWithATestCa) {
  outpost::test::ScratchDir dir("outpost-tls");
  std::string d = dir.path().string();
  // A CA and a certificate for 127.0.0.1 signed by it, made now.
  std::string make =
      "cd " + d + " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA"
      " >/dev/null 2>&1 && openssl req -newkey rsa:2048 -nodes -keyout srv.key -out srv.csr -subj /CN=127.0.0.1"
      " >/dev/null 2>&1 && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && openssl x509 -req -in srv.csr -CA ca.pem"
      " -CAkey ca.key -CAcreateserial -out srv.pem -days 2 -extfile ext.cnf >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  ServerProcess server({"--bind", "127.0.0.1", "--port", "0", "--http-port", "0", "--https-port", "0", "--cert",
                        d + "/srv.pem", "--key", d + "/srv.key", "--version-answer", "4"});
  ASSERT_TRUE(server.ports.is_object());
  int http = server.ports["http"], https = server.ports["https"];
  auto w = outpost::test::makeWorld();
  auto* client = w->addSystem(std::make_unique<HttpClient>(*w, std::make_shared<std::string>("4")), {FramePhase::Input});
  client->setTimeout(5);
  std::string path = "/orv617.php?versionORV2=1";
  EXPECT_EQ(postVersion(*w, "http://127.0.0.1:" + std::to_string(http) + path), "4");
  // Without the test CA the certificate is not trusted; with it, the answer comes.
  EXPECT_EQ(postVersion(*w, "https://127.0.0.1:" + std::to_string(https) + path).rfind("error: ", 0), 0u);
  client->setCaFile(d + "/ca.pem");
  EXPECT_EQ(postVersion(*w, "https://127.0.0.1:" + std::to_string(https) + path), "4");
  // A port nobody listens on: an error, not a hang.
  EXPECT_EQ(postVersion(*w, "http://127.0.0.1:9" + path).rfind("error: ", 0), 0u);
}

}  // namespace
}  // namespace outpost::net
