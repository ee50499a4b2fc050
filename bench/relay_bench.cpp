// The room service's relay under load: rooms of four headless clients against one
// outpost-server process pinned to one core, on loopback. Each step adds rooms and measures the
// one-way delay of every relayed message (client -> server -> the three others, as the clients
// see it) and the traffic of each client, until the p99 delay passes 1 ms or the time runs out.
//
// Two kinds of traffic:
// - "frame": what the networked player sends by its design: every frame at 60 Hz the position
//   call ("interes", a 3-vector) and the look call ("UpdateRotOn", a 3-vector, as in a drag that
//   never ends), a stance call ("FireOnline") five times a second, and the player view's state
//   stream (three ints) at the network tick of 10 a second.
// - "game": the traffic of four real game Worlds in the level "MultiPlayers", every player walking
//   and looking about by touch, recorded message by message on their clients (in-process, so
//   the recording is exact) and replayed by every room's four clients with the recording's
//   timing. Whatever the game sends today is in it.
//
// The clients are in this process, a room's four on one thread (so a receiver finds the send
// time of what it gets with no locking); the threads are kept off the server's core.
//
//   bench_relay_bench [--profile frame|game|both] [--seconds S] [--rooms 1,5,10,...] [--threads N]
//                     [--budget S]
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "net/Client.h"
#include "net/Enet.h"
#include "net/Network.h"

using namespace outpost;
using namespace outpost::net;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// ---------------------------------------------------------------- traffic scripts

// One actor's traffic: messages sent once after entering the room, then a loop of `period`
// seconds repeated until the end.
struct Timed {
  double at = 0;  // seconds into the start or into the loop
  Message message;
};
struct ActorScript {
  std::vector<Timed> once;
  std::vector<Timed> loop;
  double period = 1;
};
using RoomScript = std::vector<ActorScript>;  // actors 1..4

struct Ops {
  std::string move = "interes", look = "UpdateRotOn", stance = "FireOnline";
  std::string note;
};

// The operation names the server takes: the networked player's, or (until they are registered)
// an owner-only call of the same shape that the server relays the same way.
Ops pickOps() {
  auto policies = OperationPolicies::fromRegistry(productTypes());
  Ops o;
  for (std::string* op : {&o.move, &o.look, &o.stance})
    if (!policies.find(*op)) {
      o.note += (o.note.empty() ? "" : ", ") + *op;
      *op = "WriteNickName";
    }
  if (!o.note.empty()) o.note = "not registered yet, sent as 'WriteNickName' with the same arguments: " + o.note;
  return o;
}

RoomScript frameTraffic(const Ops& ops) {
  RoomScript room;
  for (int actor = 1; actor <= 4; ++actor) {
    ActorScript s;
    uint32_t view = static_cast<uint32_t>(actor * 1000 + 1);
    s.once.push_back({0, Create{{view}, "PlayerNet", Vec3{float(actor), 0, 0}, Quat{0, 0, 0, 1}, 0}});
    s.period = 1;
    for (int f = 0; f < 60; ++f) {
      double t = f / 60.0;
      s.loop.push_back({t, Call{view, ops.move, {Value(Vec3{float(actor) + f * 0.01f, 0.5f, -3.25f})}}});
      s.loop.push_back({t, Call{view, ops.look, {Value(Vec3{12.5f, f * 6.0f, 0})}}});
      if (f % 12 == 0) s.loop.push_back({t, Call{view, ops.stance, {Value(int32_t{0}), Value(false)}}});
      if (f % 6 == 0) s.loop.push_back({t, Stream{view, 0, {Value(int32_t{5}), Value(int32_t{1}), Value(int32_t{0})}}});
    }
    room.push_back(std::move(s));
  }
  return room;
}

// A client transport that writes down what its Client sends and counts what it receives.
struct Recording {
  std::vector<std::pair<double, Bytes>> sent;
  uint64_t sentBytes = 0, receivedBytes = 0;
};
class RecordingTransport : public ClientTransport {
 public:
  RecordingTransport(std::unique_ptr<ClientTransport> inner, Recording& rec, const double& now)
      : inner_(std::move(inner)), rec_(rec), now_(now) {}
  void connect() override { inner_->connect(); }
  void send(const Bytes& packet, bool reliable) override {
    rec_.sent.push_back({now_, packet});
    rec_.sentBytes += packet.size();
    inner_->send(packet, reliable);
  }
  void disconnect() override { inner_->disconnect(); }
  void abandon() override { inner_->abandon(); }
  void poll(double now, std::vector<TransportEvent>& out) override {
    size_t before = out.size();
    inner_->poll(now, out);
    for (size_t i = before; i < out.size(); ++i) rec_.receivedBytes += out[i].data.size();
  }

 private:
  std::unique_ptr<ClientTransport> inner_;
  Recording& rec_;
  const double& now_;
};

struct GameRecording {
  RoomScript script;
  double seconds = 0;                   // of the steady window
  std::vector<double> sentPerSecond;    // payload bytes a second, each client
  std::vector<double> receivedPerSecond;
  std::map<std::string, int> perSecond; // messages a second over the four, by kind or operation
  std::string error;
};

// Four Worlds of the game in "MultiPlayers" on the embedded host, each member's session start
// done as the menu's start button does it; after `settle` seconds the next `window` seconds are
// the steady traffic.
GameRecording recordGame(double settle, double window) {
  GameRecording g;
  auto host = std::make_shared<EmbeddedHost>(productTypes(), 11, [](const std::string&) {});
  // The recordings and the clock outlive the Worlds, whose clients write to them to the end.
  std::vector<Recording> recs(4);
  double now = 0;
  std::vector<std::unique_ptr<World>> worlds;
  std::vector<Client*> clients;
  for (int i = 0; i < 4; ++i) {
    auto w = std::make_unique<World>(productTypes(), static_cast<uint64_t>(i + 1));
    EngineOptions o;
    o.contentRoot = std::string(OUTPOST_SOURCE_DIR) + "/content";
    installEngine(*w, o);
    Client& c = installNetwork(*w, NetSettings{}, host, i == 0);
    auto inner = host->hub().factory();
    Recording* rec = &recs[static_cast<size_t>(i)];
    c.setTransportFactory([inner, rec, &now] { return std::make_unique<RecordingTransport>(inner(), *rec, now); },
                          "embedded");
    c.setPlayerName("P" + std::to_string(i + 1));
    w->prefs().setString("NickName", "P" + std::to_string(i + 1));
    w->prefs().setInt("Selected_pistol", 1 + i % 2);
    w->prefs().setInt("Selected_avtomat", i % 3);
    clients.push_back(&c);
    worlds.push_back(std::move(w));
  }
  auto step = [&](int n) {
    for (int k = 0; k < n; ++k) {
      now += 1.0 / 60;
      for (auto& w : worlds) w->step(1.0f / 60);
    }
  };
  auto until = [&](auto done, int frames) {
    for (int k = 0; k < frames && !done(); ++k) step(1);
    return done();
  };
  for (auto* c : clients) c->connect();
  if (!until([&] { return std::all_of(clients.begin(), clients.end(), [](Client* c) { return c->inLobby(); }); }, 600))
    return g.error = "the devices did not reach the lobby", g;
  clients[0]->createRoom("bench", {});
  if (!until([&] { return clients[0]->inRoom(); }, 600)) return g.error = "no room", g;
  clients[0]->loadLevel("MultiPlayers");
  for (int i = 1; i < 4; ++i) clients[static_cast<size_t>(i)]->joinRoom("bench");
  if (!until([&] {
        for (size_t i = 0; i < 4; ++i)
          if (!clients[i]->inRoom() || worlds[i]->sceneName() != "MultiPlayers" || worlds[i]->sceneLoadPending())
            return false;
        return true;
      }, 1200))
    return g.error = "the devices did not reach the level", g;
  for (auto& w : worlds) {
    GameObject* start = w->findPath("/GameManagerConnection");
    if (!start) return g.error = "the level has no /GameManagerConnection", g;
    start->setActive(true);
    step(1);
  }
  step(static_cast<int>(settle * 60));
  // Every player walks (a finger held forward on the left half) and looks about (a finger
  // dragged to and fro on the right half) the whole window: the traffic of four players in play.
  auto touches = [&](TouchPhase phase, int frame) {
    for (auto& w : worlds) {
      auto& in = w->require<InputSystem>();
      float sx = float(w->screenWidth()), sy = float(w->screenHeight());
      in.setFinger(1, phase, {sx * 0.1f, sy * 0.2f + (phase == TouchPhase::Began ? 0 : 120)});
      in.setFinger(2, phase, {sx * 0.75f + 80 * std::sin(frame * 0.05f), sy * 0.5f});
    }
  };
  touches(TouchPhase::Began, 0);
  step(1);
  int frame = 1;
  auto stepPlaying = [&](int n) {
    for (int k = 0; k < n; ++k, ++frame) {
      touches(TouchPhase::Moved, frame);
      step(1);
    }
  };
  stepPlaying(30);
  double t0 = now;
  std::vector<uint64_t> sent0, recv0;
  for (auto& r : recs) sent0.push_back(r.sentBytes), recv0.push_back(r.receivedBytes);
  stepPlaying(static_cast<int>(window * 60));
  double t1 = now;
  g.seconds = t1 - t0;
  for (size_t i = 0; i < 4; ++i) {
    g.sentPerSecond.push_back(double(recs[i].sentBytes - sent0[i]) / g.seconds);
    g.receivedPerSecond.push_back(double(recs[i].receivedBytes - recv0[i]) / g.seconds);
  }
  // Into scripts: creations and destructions once, in order; the window's calls, streams and
  // keep-alives on views that exist after that, in a loop.
  for (size_t i = 0; i < 4; ++i) {
    ActorScript s;
    s.period = g.seconds;
    std::map<uint32_t, bool> live;
    for (auto& [at, bytes] : recs[i].sent) {
      auto d = decode(bytes);
      if (!d) continue;
      Message& m = d->message;
      if (auto* c = std::get_if<Create>(&m)) {
        for (uint32_t v : c->viewIds) live[v] = true;
        s.once.push_back({0, m});
      } else if (auto* x = std::get_if<Destroy>(&m)) {
        live.erase(x->viewId);
        s.once.push_back({0, m});
      }
    }
    for (auto& [at, bytes] : recs[i].sent) {
      if (at < t0 || at >= t1) continue;
      auto d = decode(bytes);
      if (!d) continue;
      Message& m = d->message;
      std::string key;
      if (auto* c = std::get_if<Call>(&m)) {
        if (!live.count(c->viewId)) continue;
        key = "call " + c->op;
      } else if (auto* st = std::get_if<Stream>(&m)) {
        if (!live.count(st->viewId)) continue;
        key = "stream";
      } else if (std::holds_alternative<Ping>(m)) {
        key = "keep-alive";
      } else {
        continue;
      }
      ++g.perSecond[key];
      s.loop.push_back({at - t0, m});
    }
    g.script.push_back(std::move(s));
  }
  for (auto& [k, n] : g.perSecond) n = static_cast<int>(std::lround(n / g.seconds));
  return g;
}

// ---------------------------------------------------------------- the server process

struct Server {
  bool realtime = false;
  pid_t pid = -1;
  uint16_t port = 0;
  int fd = -1;
  std::thread reader;
  std::atomic<int> drops{0}, lines{0};

  bool start(int core) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(core, &set);
      sched_setaffinity(0, sizeof set, &set);
      if (realtime) {
        sched_param sp{};
        sp.sched_priority = 10;
        sched_setscheduler(0, SCHED_FIFO, &sp);
      }
      dup2(out[1], 1);
      close(out[0]);
      execl(OUTPOST_SERVER, OUTPOST_SERVER, "--bind", "127.0.0.1", "--port", "0", "--http-port", "-1",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    fd = out[0];
    std::string first;
    char ch;
    while (read(fd, &ch, 1) == 1 && ch != '\n') first += ch;
    auto j = nlohmann::json::parse(first, nullptr, false);
    if (!j.is_object() || !j.contains("udp")) return false;
    port = j["udp"];
    // Its log is read (and counted) all along, so that it never blocks on a full pipe.
    reader = std::thread([this] {
      std::string line;
      char b[4096];
      ssize_t n;
      while ((n = read(fd, b, sizeof b)) > 0)
        for (ssize_t i = 0; i < n; ++i) {
          if (b[i] != '\n') {
            line += b[i];
            continue;
          }
          ++lines;
          if (line.rfind("drop from", 0) == 0 || line.rfind("refuse", 0) == 0) {
            if (drops++ < 3) std::cerr << "  server: " << line << "\n";
          }
          line.clear();
        }
    });
    return true;
  }
  // User and system CPU seconds so far.
  double cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    auto close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    double ut = 0, st = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) ut = std::stod(field);
      if (i == 15) st = std::stod(field);
    }
    return (ut + st) / double(sysconf(_SC_CLK_TCK));
  }
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (reader.joinable()) reader.join();
    if (fd >= 0) close(fd);
  }
};

// ---------------------------------------------------------------- the load clients

struct LoadClient {
  std::unique_ptr<ClientTransport> link;
  int index = 0;  // 0..3 in its room: actor index + 1 once in the room
  uint16_t actor = 0;
  bool welcomed = false, asked = false, inRoom = false;
  uint32_t reliableSeq = 0, unreliableSeq = 0;
  std::map<uint32_t, uint32_t> streamSeq;
  // Send times of what the server relays: reliable relays by their order, streams by view and seq.
  std::vector<double> relayedSentAt;
  std::map<uint32_t, std::map<uint32_t, double>> streamSentAt;
  std::map<uint16_t, size_t> relayedFrom;  // reliable relays received, by sender
  size_t nextOnce = 0, nextLoop = 0;
  double loopStart = 0;
  uint64_t payloadSent = 0, payloadReceived = 0;
};

struct LoadRoom {
  std::string name;
  std::vector<LoadClient> clients;
};

struct ThreadResult {
  std::vector<float> latencies;  // seconds, in the measured window
  std::vector<double> payloadSent, payloadReceived, wireSent, wireReceived;  // per client, bytes in the window
  bool ok = true;
  std::string error;
};

class LoadThread {
 public:
  LoadThread(std::vector<LoadRoom> rooms, const RoomScript& script, uint16_t port, Clock::time_point epoch)
      : rooms_(std::move(rooms)), script_(script), port_(port), epoch_(epoch) {}

  // Connects every client and joins every room by `joinBy` (seconds of the epoch).
  bool connectAndJoin(double joinBy, const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
    for (auto& r : rooms_)
      for (auto& c : r.clients) {
        c.link = makeEnetTransport("127.0.0.1", port_);
        c.link->connect();
      }
    return join(joinBy);
  }

  // Runs the traffic to `end`, measuring from `measureFrom`; then disconnects.
  void traffic(double measureFrom, double end, const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) CPU_SET(c, &set);
    sched_setaffinity(0, sizeof set, &set);
    bool measuring = false;
    std::vector<TransportCounters> wire0;
    std::vector<uint64_t> sent0, recv0;
    double t = now();
    for (auto& r : rooms_)
      for (auto& c : r.clients) c.loopStart = t;
    while ((t = now()) < end) {
      if (!measuring && t >= measureFrom) {
        measuring = true;
        for (auto& r : rooms_)
          for (auto& c : r.clients) {
            wire0.push_back(c.link->counters());
            sent0.push_back(c.payloadSent);
            recv0.push_back(c.payloadReceived);
          }
      }
      for (auto& r : rooms_)
        for (auto& c : r.clients) sendDue(c, t);
      for (auto& r : rooms_)
        for (auto& c : r.clients) receive(r, c, measuring);
    }
    size_t k = 0;
    for (auto& r : rooms_)
      for (auto& c : r.clients) {
        if (k >= wire0.size()) break;
        auto w = c.link->counters();
        result.wireSent.push_back(double(w.sentBytes - wire0[k].sentBytes));
        result.wireReceived.push_back(double(w.receivedBytes - wire0[k].receivedBytes));
        result.payloadSent.push_back(double(c.payloadSent - sent0[k]));
        result.payloadReceived.push_back(double(c.payloadReceived - recv0[k]));
        ++k;
      }
    for (auto& r : rooms_)
      for (auto& c : r.clients) c.link->disconnect();
  }

  ThreadResult result;

 private:
  double now() const { return secondsSince(epoch_); }

  void put(LoadClient& c, const Message& m) {
    bool reliable = isReliable(m);
    Bytes b = encode(m, reliable ? ++c.reliableSeq : ++c.unreliableSeq);
    c.payloadSent += b.size();
    c.link->send(b, reliable);
  }

  // The first of a room creates it; the others join one after the other, so that the actor
  // numbers are 1 to 4 in order (the scripts are written for them).
  bool join(double by) {
    std::vector<TransportEvent> ev;
    while (now() < by) {
      bool all = true;
      for (auto& r : rooms_)
        for (auto& c : r.clients) {
          ev.clear();
          c.link->poll(0, ev);
          for (auto& e : ev) {
            if (e.type == TransportEvent::Type::Connected) {
              put(c, Hello{kProtocolVersion, "1", r.name + "-" + std::to_string(c.index + 1)});
            } else if (e.type == TransportEvent::Type::Disconnected) {
              return fail("a client lost its connection while joining: " + e.reason);
            } else if (auto d = decode(e.data)) {
              if (std::holds_alternative<Welcome>(d->message)) {
                c.welcomed = true;
              } else if (auto* j = std::get_if<RoomJoined>(&d->message)) {
                c.inRoom = true;
                c.actor = j->actor;
                if (c.actor != c.index + 1) return fail("unexpected actor number in " + r.name);
              } else if (auto* f = std::get_if<RoomFailed>(&d->message)) {
                return fail("room refused: " + f->text);
              }
            }
          }
          if (c.welcomed && !c.asked && (c.index == 0 || r.clients[size_t(c.index - 1)].inRoom)) {
            c.asked = true;
            if (c.index == 0) put(c, CreateRoom{r.name, 4, true, true});
            else put(c, JoinRoom{r.name});
          }
          all = all && c.inRoom;
        }
      if (all) return true;
    }
    return fail("the rooms were not all joined in time");
  }

  bool fail(const std::string& why) {
    result.ok = false;
    result.error = why;
    return false;
  }

  void sendDue(LoadClient& c, double t) {
    const ActorScript& s = script_[size_t(c.index)];
    bool any = false;
    while (c.nextOnce < s.once.size()) {
      send(c, s.once[c.nextOnce++].message, t);
      any = true;
    }
    if (s.loop.empty()) return;
    while (true) {
      if (c.nextLoop >= s.loop.size()) c.nextLoop = 0, c.loopStart += s.period;
      const Timed& item = s.loop[c.nextLoop];
      if (c.loopStart + item.at > t) break;
      send(c, item.message, t);
      ++c.nextLoop;
      any = true;
    }
    (void)any;
  }

  void send(LoadClient& c, Message m, double t) {
    if (auto* st = std::get_if<Stream>(&m)) {
      st->seq = ++c.streamSeq[st->viewId];
      c.streamSentAt[st->viewId][st->seq] = t;
    } else if (std::holds_alternative<Call>(m) || std::holds_alternative<Create>(m) ||
               std::holds_alternative<Destroy>(m)) {
      c.relayedSentAt.push_back(t);
    }
    put(c, m);
  }

  void receive(LoadRoom& r, LoadClient& c, bool measuring) {
    ev_.clear();
    c.link->poll(0, ev_);
    for (auto& e : ev_) {
      if (e.type != TransportEvent::Type::Received) {
        if (e.type == TransportEvent::Type::Disconnected) fail("a client lost its connection: " + e.reason);
        continue;
      }
      c.payloadReceived += e.data.size();
      auto d = decode(e.data);
      if (!d) continue;
      double t = now();
      const double* sentAt = nullptr;
      uint16_t from = 0;
      if (auto* m = std::get_if<Called>(&d->message)) from = m->actor;
      else if (auto* m = std::get_if<Created>(&d->message)) from = m->actor;
      else if (auto* m = std::get_if<Destroyed>(&d->message)) from = m->actor;
      if (from >= 1 && from <= 4) {
        LoadClient& sender = r.clients[from - 1u];
        size_t k = c.relayedFrom[from]++;
        if (k < sender.relayedSentAt.size()) sentAt = &sender.relayedSentAt[k];
      } else if (auto* m = std::get_if<Streamed>(&d->message)) {
        if (m->actor >= 1 && m->actor <= 4) {
          auto& byView = r.clients[m->actor - 1u].streamSentAt[m->stream.viewId];
          auto it = byView.find(m->stream.seq);
          if (it != byView.end()) sentAt = &it->second;
          byView.erase(byView.begin(), it);  // older ones can no longer come
        }
      }
      if (sentAt && measuring) result.latencies.push_back(static_cast<float>(t - *sentAt));
    }
  }

  std::vector<LoadRoom> rooms_;
  const RoomScript& script_;
  uint16_t port_;
  Clock::time_point epoch_;
  std::vector<TransportEvent> ev_;
};

bool gRealtime = false;  // the server runs at a real-time priority on its core

struct StepResult {
  int rooms = 0;
  bool ok = false;
  std::string error;
  double p50 = 0, p99 = 0, max = 0;
  size_t samples = 0;
  double serverCpu = 0;  // share of its one core
  double payloadOut = 0, payloadIn = 0, wireOut = 0, wireIn = 0;  // per client, bytes a second
  int drops = 0;
};

double percentile(std::vector<float>& v, double q) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, static_cast<size_t>(q * double(v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + long(k), v.end());
  return v[k];
}

StepResult runStep(int rooms, const RoomScript& script, int threads, double seconds, int serverCore,
                   const std::vector<int>& clientCpus) {
  StepResult out;
  out.rooms = rooms;
  Server server;
  server.realtime = gRealtime;
  if (!server.start(serverCore)) return out.error = "the server did not start", out;
  auto epoch = Clock::now();
  int t = std::min(threads, rooms);
  std::vector<std::vector<LoadRoom>> split(static_cast<size_t>(t));
  for (int r = 0; r < rooms; ++r) {
    LoadRoom room;
    room.name = "room" + std::to_string(r);
    for (int i = 0; i < 4; ++i) {
      LoadClient c;
      c.index = i;
      room.clients.push_back(std::move(c));
    }
    split[static_cast<size_t>(r % t)].push_back(std::move(room));
  }
  double warm = 1;
  std::vector<std::unique_ptr<LoadThread>> loads;
  for (auto& s : split) loads.push_back(std::make_unique<LoadThread>(std::move(s), script, server.port, epoch));
  // Every thread joins its rooms first (15 s at most); the traffic starts together after.
  std::vector<std::thread> running;
  for (auto& l : loads) running.emplace_back([&, lp = l.get()] { lp->connectAndJoin(15, clientCpus); });
  for (auto& th : running) th.join();
  running.clear();
  for (auto& l : loads)
    if (!l->result.ok) return out.error = l->result.error, out;
  double from = secondsSince(epoch) + warm, until = from + seconds;
  double cpu0 = 0;
  for (auto& l : loads) running.emplace_back([&, lp = l.get()] { lp->traffic(from, until, clientCpus); });
  while (secondsSince(epoch) < from) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  cpu0 = server.cpuSeconds();
  for (auto& th : running) th.join();
  double cpu1 = server.cpuSeconds();
  out.serverCpu = (cpu1 - cpu0) / seconds;
  std::vector<float> lat;
  double clients = 0;
  for (auto& l : loads) {
    if (!l->result.ok && out.error.empty()) out.error = l->result.error;
    lat.insert(lat.end(), l->result.latencies.begin(), l->result.latencies.end());
    for (size_t i = 0; i < l->result.payloadSent.size(); ++i) {
      out.payloadOut += l->result.payloadSent[i];
      out.payloadIn += l->result.payloadReceived[i];
      out.wireOut += l->result.wireSent[i];
      out.wireIn += l->result.wireReceived[i];
      clients += 1;
    }
  }
  if (clients > 0) {
    double per = clients * seconds;
    out.payloadOut /= per, out.payloadIn /= per, out.wireOut /= per, out.wireIn /= per;
  }
  out.samples = lat.size();
  out.p50 = percentile(lat, 0.50);
  out.p99 = percentile(lat, 0.99);
  out.max = lat.empty() ? 0 : *std::max_element(lat.begin(), lat.end());
  out.drops = server.drops;
  out.ok = out.error.empty() && !lat.empty();
  if (lat.empty() && out.error.empty()) out.error = "nothing was relayed";
  return out;
}

}  // namespace

namespace {

std::vector<int> parseList(const std::string& s) {
  std::vector<int> v;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ','))
    if (!item.empty()) v.push_back(std::stoi(item));
  return v;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

void printTable(const std::string& title, const RoomScript& script, const std::vector<int>& steps, int threads,
                double seconds, double budget, int serverCore, const std::vector<int>& clientCpus) {
  std::printf("\n%s\n", title.c_str());
  std::printf("%6s %8s %9s %9s %9s %9s %8s %11s %11s %11s %11s %6s\n", "rooms", "clients", "p50 ms", "p99 ms",
              "max ms", "samples", "srv cpu", "out B/s", "in B/s", "udp out B/s", "udp in B/s", "drops");
  auto start = Clock::now();
  int held = 0;
  for (int rooms : steps) {
    if (secondsSince(start) > budget) {
      std::printf("  (time budget of %.0f s spent; larger steps not run)\n", budget);
      break;
    }
    StepResult r = runStep(rooms, script, threads, seconds, serverCore, clientCpus);
    if (!r.error.empty() && r.samples == 0) {
      std::printf("%6d %8d  failed: %s\n", rooms, rooms * 4, r.error.c_str());
      break;
    }
    std::printf("%6d %8d %9.3f %9.3f %9.3f %9zu %7.0f%% %11.0f %11.0f %11.0f %11.0f %6d%s\n", rooms, rooms * 4,
                r.p50 * 1e3, r.p99 * 1e3, r.max * 1e3, r.samples, r.serverCpu * 100, r.payloadOut, r.payloadIn,
                r.wireOut, r.wireIn, r.drops, r.error.empty() ? "" : ("  (" + r.error + ")").c_str());
    std::fflush(stdout);
    if (r.p99 <= 1e-3 && r.error.empty()) held = std::max(held, rooms);
    // Past 1 ms the curve goes on, to show how it bends and where the server's core runs out.
    if (r.p99 > 50e-3 || r.serverCpu > 0.9 || !r.error.empty()) break;
  }
  std::printf("held with p99 <= 1 ms: %d rooms (%d clients)\n", held, held * 4);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string profile = "both";
  double seconds = 3, budget = 100;
  std::vector<int> steps{1, 10, 25, 50, 75, 100, 150, 200, 300, 400};
  int threads = 6;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--profile") profile = v;
    else if (a == "--seconds") seconds = std::stod(v);
    else if (a == "--rooms") steps = parseList(v);
    else if (a == "--threads") threads = std::max(1, std::stoi(v));
    else if (a == "--budget") budget = std::stod(v);
    else if (a == "--realtime") gRealtime = v == "1";
    else {
      std::cerr << "unknown option " << a << "\n";
      return 2;
    }
  }
  signal(SIGPIPE, SIG_IGN);
  cpu_set_t mine;
  sched_getaffinity(0, sizeof mine, &mine);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &mine)) cpus.push_back(c);
  if (cpus.size() < 2) {
    std::cerr << "needs at least two cores (one for the server)\n";
    return 1;
  }
  int serverCore = cpus.back();
  std::vector<int> clientCpus(cpus.begin(), cpus.end() - 1);
  std::printf("relay bench: outpost-server on core %d, clients on %zu other cores in %d threads; %.0f s a step "
              "after 1 s of warm-up\nmachine: %zu cores, load average %s (shared by other work while measuring)\n",
              serverCore, clientCpus.size(), threads, seconds, cpus.size(), loadAverage().c_str());
  std::printf("p50/p99/max: one-way delay of a relayed message, sender to receiver through the server\n"
              "out/in: wire-format bytes a second per client; udp: the same with ENet's headers, acks and resends\n");

  if (profile == "frame" || profile == "both") {
    Ops ops = pickOps();
    std::printf("\nframe traffic, per client a second: 60 position calls, 60 look calls, 5 stance calls, "
                "10 state streams\n");
    if (!ops.note.empty()) std::printf("  (%s)\n", ops.note.c_str());
    printTable("frame traffic", frameTraffic(ops), steps, threads, seconds, budget, serverCore, clientCpus);
  }
  if (profile == "game" || profile == "both") {
    GameRecording g = recordGame(3, 5);
    if (!g.error.empty()) {
      std::printf("\ngame traffic: not recorded: %s\n", g.error.c_str());
      return 1;
    }
    std::printf("\ngame traffic: four Worlds in \"MultiPlayers\", %.1f s recorded after the session start\n",
                g.seconds);
    for (size_t i = 0; i < g.sentPerSecond.size(); ++i)
      std::printf("  client %zu sends %.0f B/s, receives %.0f B/s (wire format)\n", i + 1, g.sentPerSecond[i],
                  g.receivedPerSecond[i]);
    std::printf("  messages a second, the four together:");
    for (auto& [k, n] : g.perSecond) std::printf(" %s %d;", k.c_str(), n);
    std::printf("\n");
    printTable("game traffic replayed", g.script, steps, threads, seconds, budget, serverCore, clientCpus);
  }
  return 0;
}
