// Several outpost-servers behind one lobby, at scale, on loopback: a redis-server of its own,
// four servers sharing the room directory, and simulated clients (ENet peers speaking the wire
// format, no World) that make 1,000 rooms and stay in them. Measured:
//   - lobby list latency: JoinLobby sent -> the whole list (every server's rooms) received;
//   - join with redirect: JoinRoom sent to a server that does not hold the room -> Redirect ->
//     a new connection and handshake at the room's server -> RoomJoined (p50 / p99);
//   - directory traffic per room: Redis's own byte and command counters (INFO stats) while the
//     rooms are made, while they sit (heartbeats) and per redirected join.
// A run of its own, not a google-benchmark: `bench_directory_bench [--rooms N] [--servers N]
// [--joins N] [--lobby N] [--idle SECONDS] [--heartbeat SECONDS]`. Every loop is bounded.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/Enet.h"
#include "net/Wire.h"
#include "tests/support/ServerProcess.h"

using namespace outpost;
using namespace outpost::net;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// One simulated device: an ENet connection and the wire's sequence numbers.
struct SimClient {
  std::unique_ptr<ClientTransport> link;
  std::string address;
  uint32_t reliable = 0, unreliable = 0;
  bool connected = false, welcomed = false, lost = false;
  std::vector<Message> inbox;
  Clock::time_point lastSent = Clock::now();

  void open(const std::string& hostPort) {
    std::string host, error;
    uint16_t port = 0;
    parseHostPort(hostPort, host, port, error);
    if (link) link->disconnect();
    address = hostPort;
    link = makeEnetTransport(host, port);
    reliable = unreliable = 0;
    connected = welcomed = lost = false;
    inbox.clear();
    link->connect();
  }
  void send(const Message& m) {
    bool r = isReliable(m);
    link->send(encode(m, r ? ++reliable : ++unreliable), r);
    lastSent = Clock::now();
  }
  void poll(const std::string& name) {
    if (!link) return;
    std::vector<TransportEvent> events;
    link->poll(0, events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Connected) {
        connected = true;
        send(Hello{kProtocolVersion, "1", name});
      } else if (e.type == TransportEvent::Type::Disconnected) {
        lost = true;
      } else if (auto d = decode(e.data)) {
        if (std::holds_alternative<Welcome>(d->message)) welcomed = true;
        else inbox.push_back(std::move(d->message));
      }
    }
    // The service drops a peer silent for 10 s.
    if (welcomed && secondsSince(lastSent) > 1) send(Ping{});
  }
  template <class M>
  std::optional<M> take() {
    for (auto it = inbox.begin(); it != inbox.end(); ++it)
      if (auto* m = std::get_if<M>(&*it)) {
        M out = std::move(*m);
        inbox.erase(it);
        return out;
      }
    return std::nullopt;
  }
};

struct Percentiles {
  double p50 = 0, p99 = 0, max = 0;
  size_t n = 0;
};
Percentiles percentiles(std::vector<double> v) {
  Percentiles p;
  p.n = v.size();
  if (v.empty()) return p;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))]; };
  p.p50 = at(0.5) * 1000, p.p99 = at(0.99) * 1000, p.max = v.back() * 1000;
  return p;
}

struct RedisStats {
  double in = 0, out = 0, commands = 0;
};
RedisStats redisStats(uint16_t port) {
  RedisStats s;
  std::string cmd = "redis-cli -p " + std::to_string(port) + " info stats";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return s;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    std::string l(line);
    auto value = [&](const char* key) { return std::atof(l.c_str() + std::string(key).size() + 1); };
    if (l.rfind("total_net_input_bytes:", 0) == 0) s.in = value("total_net_input_bytes");
    else if (l.rfind("total_net_output_bytes:", 0) == 0) s.out = value("total_net_output_bytes");
    else if (l.rfind("total_commands_processed:", 0) == 0) s.commands = value("total_commands_processed");
  }
  pclose(f);
  return s;
}

int argInt(int argc, char** argv, const std::string& name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return std::atoi(argv[i + 1]);
  return fallback;
}
double argDouble(int argc, char** argv, const std::string& name, double fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return std::atof(argv[i + 1]);
  return fallback;
}

// Servers log a line per connection: their output is read all along so that none blocks.
struct Drain {
  std::vector<std::unique_ptr<test::ServerProcess>>& servers;
  std::atomic<bool> stop{false};
  std::thread thread;
  explicit Drain(std::vector<std::unique_ptr<test::ServerProcess>>& s) : servers(s) {
    thread = std::thread([this] {
      std::string line;
      while (!stop)
        for (auto& p : servers) p->readLine(line, 5);
    });
  }
  ~Drain() {
    stop = true;
    thread.join();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rooms = argInt(argc, argv, "--rooms", 1000);
  const int serverCount = std::max(2, argInt(argc, argv, "--servers", 4));
  const int joins = argInt(argc, argv, "--joins", 500);
  const int lobbyRounds = argInt(argc, argv, "--lobby", 200);
  const double idle = argDouble(argc, argv, "--idle", 10);
  char beat[32];
  std::snprintf(beat, sizeof beat, "%g", argDouble(argc, argv, "--heartbeat", 1));
  const std::string heartbeat = beat;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  auto dir = std::filesystem::temp_directory_path() / ("outpost-directory-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  test::RedisProcess redis(dir.string());
  if (!redis.ready()) return std::cerr << "redis-server did not start\n", 1;
  std::vector<std::unique_ptr<test::ServerProcess>> servers;
  std::vector<std::string> addresses;
  for (int i = 0; i < serverCount; ++i) {
    servers.push_back(std::make_unique<test::ServerProcess>(std::vector<std::string>{
        "--bind", "127.0.0.1", "--port", "0", "--http-port", "-1", "--directory", redis.url(), "--public-address",
        "127.0.0.1:0", "--heartbeat", heartbeat}));
    if (!servers.back()->waitFor("directory: registered", 10000)) return std::cerr << "a server did not register\n", 1;
    addresses.push_back("127.0.0.1:" + std::to_string(servers.back()->udp()));
  }
  // Every server hears of every other (the last one to register is announced to all).
  for (auto& s : servers)
    for (auto& a : addresses)
      if (a != "127.0.0.1:" + std::to_string(s->udp())) s->waitFor("(" + a + ") is here", 10000);
  Drain drain(servers);
  RedisStats atStart = redisStats(redis.port());

  // ---- 1,000 rooms: each made by a creator who stays in it; the directory places them.
  std::vector<SimClient> creators(static_cast<size_t>(rooms));
  std::vector<std::string> roomServer(static_cast<size_t>(rooms));
  std::vector<double> createTimes;
  auto madeAt = Clock::now();
  auto name = [](int i) {
    char b[16];
    std::snprintf(b, sizeof b, "room-%04d", i);
    return std::string(b);
  };
  // Background: the creators done so far answer and ping (ENet and the service drop a silent
  // peer); polled every 50 ms.
  size_t settled = 0;
  auto lastBackground = Clock::now();
  auto background = [&] {
    if (secondsSince(lastBackground) < 0.05) return;
    lastBackground = Clock::now();
    for (size_t i = 0; i < settled; ++i) {
      creators[i].poll("maker");
      creators[i].inbox.clear();
    }
  };
  const int batch = 50;
  for (int first = 0; first < rooms; first += batch) {
    int last = std::min(rooms, first + batch);
    std::vector<Clock::time_point> asked(static_cast<size_t>(last - first));
    std::vector<int> state(static_cast<size_t>(last - first), 0);  // 0 connecting, 1 asked, 2 in, 3 failed
    for (int i = first; i < last; ++i) creators[i].open(addresses[i % serverCount]);
    auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until && std::any_of(state.begin(), state.end(), [](int s) { return s < 2; })) {
      for (int i = first; i < last; ++i) {
        SimClient& c = creators[i];
        int& st = state[i - first];
        c.poll("maker" + std::to_string(i));
        if (st == 0 && c.welcomed) {
          c.send(CreateRoom{name(i), 4, true, true, c.address != addresses[i % serverCount]});
          asked[i - first] = Clock::now();
          st = 1;
        } else if (st == 1) {
          if (auto r = c.take<Redirect>()) {
            c.open(r->address);
            st = 0;
          } else if (c.take<RoomJoined>()) {
            createTimes.push_back(secondsSince(asked[i - first]));
            roomServer[i] = c.address;
            st = 2;
          } else if (auto f = c.take<RoomFailed>()) {
            std::cerr << name(i) << ": " << f->text << "\n";
            st = 3;
          }
        }
      }
      background();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    settled = static_cast<size_t>(last);
  }
  double makeSeconds = secondsSince(madeAt);
  RedisStats afterMaking = redisStats(redis.port());
  std::map<std::string, int> perServer;
  for (auto& s : roomServer)
    if (!s.empty()) ++perServer[s];
  int made = 0;
  for (auto& [s, n] : perServer) made += n;


  // ---- the rooms sit: only heartbeats and pings.
  RedisStats idleStart = redisStats(redis.port());
  auto idleAt = Clock::now();
  while (secondsSince(idleAt) < idle) {
    background();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  double idleSeconds = secondsSince(idleAt);
  RedisStats idleEnd = redisStats(redis.port());

  // ---- the lobby list: every server's rooms, asked again and again on each server.
  std::vector<double> lobbyTimes;
  size_t listed = 0;
  for (int s = 0; s < serverCount; ++s) {
    SimClient c;
    c.open(addresses[s]);
    auto until = Clock::now() + std::chrono::seconds(10);
    while (!c.welcomed && Clock::now() < until) c.poll("looker"), background();
    // The first list goes out at JoinLobby; LeaveLobby, JoinLobby again asks for it anew.
    for (int round = 0; round < lobbyRounds / serverCount && c.welcomed; ++round) {
      c.inbox.clear();
      auto asked = Clock::now();
      c.send(JoinLobby{});
      std::optional<LobbyList> got;
      while (!got && secondsSince(asked) < 5) {
        c.poll("looker");
        got = c.take<LobbyList>();
        background();
      }
      if (!got) break;
      lobbyTimes.push_back(secondsSince(asked));
      listed = got->rooms.size();
      c.send(LeaveLobby{});
    }
    c.link->disconnect();
  }

  // ---- joins sent on: to a server that does not hold the room, 10 at a time.
  RedisStats joinStart = redisStats(redis.port());
  std::vector<double> joinTimes;
  int redirected = 0, failed = 0;
  for (int first = 0; first < joins; first += 10) {
    struct Joiner {
      SimClient c;
      int room = 0;
      int state = 0;  // 0 connecting, 1 asked, 2 done
      bool sentOn = false;
      Clock::time_point asked;
    };
    std::vector<Joiner> js;
    for (int k = first; k < std::min(joins, first + 10); ++k) {
      Joiner j;
      j.room = (k * 7919) % rooms;
      if (roomServer[j.room].empty()) continue;
      auto other = std::find_if(addresses.begin(), addresses.end(), [&](auto& a) { return a != roomServer[j.room]; });
      j.c.open(*other);
      js.push_back(std::move(j));
    }
    auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && std::any_of(js.begin(), js.end(), [](auto& j) { return j.state < 2; })) {
      for (auto& j : js) {
        j.c.poll("joiner");
        if (j.state == 0 && j.c.welcomed) {
          if (!j.sentOn) j.asked = Clock::now();
          j.c.send(JoinRoom{name(j.room)});
          j.state = 1;
        } else if (j.state == 1) {
          if (auto r = j.c.take<Redirect>()) {
            j.sentOn = true;
            j.c.open(r->address);
            j.state = 0;
          } else if (j.c.take<RoomJoined>()) {
            joinTimes.push_back(secondsSince(j.asked));
            redirected += j.sentOn;
            j.c.send(LeaveRoom{});
            j.state = 2;
          } else if (auto f = j.c.take<RoomFailed>()) {
            ++failed;
            j.state = 2;
          }
        }
      }
      background();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (auto& j : js) {
      for (int i = 0; i < 5; ++i) j.c.poll("joiner");
      j.c.link->disconnect();
    }
  }
  RedisStats joinEnd = redisStats(redis.port());

  auto made_ = percentiles(createTimes), lobby = percentiles(lobbyTimes), join = percentiles(joinTimes);
  std::printf("directory bench: %d servers, %d rooms made (%.1f s), per server:", serverCount, made, makeSeconds);
  for (auto& [s, n] : perServer) std::printf(" %d", n);
  std::printf("\n");
  std::printf("create (with placement):   p50 %.2f ms  p99 %.2f ms  max %.2f ms  (n %zu)\n", made_.p50, made_.p99,
              made_.max, made_.n);
  std::printf("lobby list (%zu rooms):   p50 %.2f ms  p99 %.2f ms  max %.2f ms  (n %zu)\n", listed, lobby.p50,
              lobby.p99, lobby.max, lobby.n);
  std::printf("join with redirect:        p50 %.2f ms  p99 %.2f ms  max %.2f ms  (n %zu, %d redirected, %d failed)\n",
              join.p50, join.p99, join.max, join.n, redirected, failed);
  auto per = [](const RedisStats& a, const RedisStats& b, double by) {
    return std::array<double, 3>{(b.in - a.in) / by, (b.out - a.out) / by, (b.commands - a.commands) / by};
  };
  auto m = per(atStart, afterMaking, std::max(1, made));
  auto i = per(idleStart, idleEnd, std::max(1, made) * idleSeconds);
  auto j = per(joinStart, joinEnd, std::max<size_t>(1, join.n));
  std::printf("redis traffic per room made:       %.0f B in, %.0f B out, %.1f commands\n", m[0], m[1], m[2]);
  std::printf("redis traffic per room per second: %.1f B in, %.1f B out, %.2f commands (idle, heartbeat %s s)\n", i[0],
              i[1], i[2], heartbeat.c_str());
  std::printf("redis traffic per redirected join: %.0f B in, %.0f B out, %.1f commands\n", j[0], j[1], j[2]);
  for (auto& c : creators)
    if (c.link) c.link->disconnect();
  // The servers end while their output is still read (a full pipe would hold them up).
  for (auto& s : servers) s->stop(SIGTERM);
  std::filesystem::remove_all(dir);
  return made == rooms && failed == 0 ? 0 : 1;
}
