// outpost-server: the room service as its own executable. An ENet host on a UDP port runs the
// lobby and the rooms (the same RoomService the game embeds), and the lobby's version endpoint
// answers over HTTP and, with a certificate and key, HTTPS. The first line of standard output
// is JSON with the ports it took ({"udp": N, "http": N, "https": N}, 0 for one not served);
// every later line is one connection, room or refusal. SIGINT or SIGTERM ends it.
// With --directory, several servers share one lobby through a room directory on Redis
// (server/directory/): the lobby lists every server's rooms, and a client asking for a room
// of another server is sent there.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include "game/GameTypes.h"
#include "net/Enet.h"
#include "net/NetSettings.h"
#include "net/RoomService.h"
#include "server/directory/RedisDirectory.h"

namespace {

constexpr const char* kUsage =
    "usage: outpost-server [--settings FILE] [--bind ADDR] [--port N] [--http-port N]\n"
    "                      [--https-port N --cert FILE --key FILE] [--version-answer TEXT]\n"
    "                      [--directory redis://HOST:PORT --public-address HOST:PORT [--heartbeat SECONDS]]\n"
    "  port 0 picks a free port; --http-port -1 serves no HTTP; --public-address HOST:0 names the UDP port taken\n";

struct ServerOptions {
  std::string bind = "0.0.0.0";
  int port = 7350;
  int httpPort = 7351;
  int httpsPort = -1;
  std::string cert, key;
  std::string versionAnswer = "4";
  std::string directory, publicAddress;  // the shared room directory, and how clients reach this server
  double heartbeat = 1;
};

std::atomic<bool> stopping{false};
void onSignal(int) { stopping = true; }

int usage(const std::string& why) {
  std::cerr << "outpost-server: " << why << "\n" << kUsage;
  return 2;
}

bool portValue(const std::string& s, int lo, int& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < lo || v > 65535) return false;
  out = static_cast<int>(v);
  return true;
}

// The settings file: the same keys as the options (bind, port, httpPort, httpsPort, cert, key,
// versionAnswer, directory, publicAddress, heartbeat); the command line goes over it.
bool loadSettings(const std::string& file, ServerOptions& o, std::string& error) {
  std::ifstream in(file);
  if (!in) return error = "cannot read '" + file + "'", false;
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return error = file + ": not a JSON object", false;
  for (auto& [k, v] : j.items()) {
    bool ok = true;
    if (k == "bind" || k == "cert" || k == "key" || k == "versionAnswer" || k == "directory" || k == "publicAddress") {
      ok = v.is_string();
      if (ok)
        (k == "bind" ? o.bind : k == "cert" ? o.cert : k == "key" ? o.key : k == "directory" ? o.directory
         : k == "publicAddress" ? o.publicAddress : o.versionAnswer) = v.get<std::string>();
    } else if (k == "heartbeat") {
      ok = v.is_number() && v.get<double>() >= 0.05 && v.get<double>() <= 60;
      if (ok) o.heartbeat = v.get<double>();
    } else if (k == "port" || k == "httpPort" || k == "httpsPort") {
      ok = v.is_number_integer() && v.get<int>() >= -1 && v.get<int>() <= 65535;
      if (ok) (k == "port" ? o.port : k == "httpPort" ? o.httpPort : o.httpsPort) = v.get<int>();
    } else {
      return error = file + ": unknown key '" + k + "'", false;
    }
    if (!ok) return error = file + ": '" + k + "' has a value of the wrong type", false;
  }
  return true;
}

void logLine(const std::string& line) {
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  std::cout << line << std::endl;
}

// Serves the version endpoint on its own thread; answers every POST to the endpoint's path.
template <class S>
void serveVersion(S& server, const std::string& answer) {
  server.Post("/orv617.php", [answer](const httplib::Request&, httplib::Response& res) {
    res.set_content(answer, "text/plain");
  });
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions o;
  std::string error;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--settings") {
      if (i + 1 >= argc) return usage("--settings needs a value");
      if (!loadSettings(argv[i + 1], o, error)) return usage(error);
    }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (i + 1 >= argc) return usage(a + " needs a value (or is unknown)");
    std::string v = argv[++i];
    if (a == "--settings") continue;
    if (a == "--bind") o.bind = v;
    else if (a == "--port") { if (!portValue(v, 0, o.port)) return usage("--port takes 0 to 65535"); }
    else if (a == "--http-port") { if (!portValue(v, -1, o.httpPort)) return usage("--http-port takes -1 to 65535"); }
    else if (a == "--https-port") { if (!portValue(v, -1, o.httpsPort)) return usage("--https-port takes -1 to 65535"); }
    else if (a == "--cert") o.cert = v;
    else if (a == "--key") o.key = v;
    else if (a == "--version-answer") o.versionAnswer = v;
    else if (a == "--directory") o.directory = v;
    else if (a == "--public-address") o.publicAddress = v;
    else if (a == "--heartbeat") {
      char* end = nullptr;
      o.heartbeat = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || !(o.heartbeat >= 0.05 && o.heartbeat <= 60)) return usage("--heartbeat takes 0.05 to 60 seconds");
    }
    else return usage("unknown option '" + a + "'");
  }
  if (o.httpsPort >= 0 && (o.cert.empty() || o.key.empty())) return usage("--https-port needs --cert and --key");
  outpost::directory::DirectoryOptions dir;
  if (!o.directory.empty()) {
    if (!outpost::directory::parseRedisUrl(o.directory, dir.host, dir.port, error)) return usage("--directory: " + error);
    std::string host;
    uint16_t port = 0;
    if (o.publicAddress.empty()) return usage("--directory needs --public-address HOST:PORT (how clients reach this server)");
    bool takenPort = o.publicAddress.size() > 2 && o.publicAddress.compare(o.publicAddress.size() - 2, 2, ":0") == 0;
    if (!outpost::net::parseHostPort(takenPort ? o.publicAddress.substr(0, o.publicAddress.size() - 1) + "1" : o.publicAddress,
                                     host, port, error))
      return usage("--public-address: " + error);
    dir.publicAddress = o.publicAddress;
    dir.heartbeatSeconds = o.heartbeat;
  }

  auto udp = outpost::net::EnetServer::open(o.bind, static_cast<uint16_t>(o.port), 4000, error);
  if (!udp) {
    std::cerr << "outpost-server: " << error << "\n";
    return 1;
  }
  outpost::net::RoomService service(*udp, outpost::net::OperationPolicies::fromRegistry(outpost::productTypes()),
                                    logLine);
  udp->setService(&service, 1);
  // Started after the ports line (which stays the first); serving never waits for Redis.
  std::unique_ptr<outpost::directory::RedisDirectory> directory;
  // HOST:0 as the public address: the UDP port this server took.
  if (dir.publicAddress.size() > 2 && dir.publicAddress.compare(dir.publicAddress.size() - 2, 2, ":0") == 0)
    dir.publicAddress.replace(dir.publicAddress.size() - 1, 1, std::to_string(udp->port()));

  std::unique_ptr<httplib::Server> http;
  std::unique_ptr<httplib::SSLServer> https;
  int httpPort = 0, httpsPort = 0;
  std::vector<std::thread> threads;
  if (o.httpPort >= 0) {
    http = std::make_unique<httplib::Server>();
    serveVersion(*http, o.versionAnswer);
    httpPort = o.httpPort == 0 ? http->bind_to_any_port(o.bind) : (http->bind_to_port(o.bind, o.httpPort) ? o.httpPort : -1);
    if (httpPort < 0) {
      std::cerr << "outpost-server: cannot bind HTTP " << o.bind << ":" << o.httpPort << "\n";
      return 1;
    }
  }
  if (o.httpsPort >= 0) {
    https = std::make_unique<httplib::SSLServer>(o.cert.c_str(), o.key.c_str());
    if (!https->is_valid()) {
      std::cerr << "outpost-server: cannot use the certificate '" << o.cert << "' with the key '" << o.key << "'\n";
      return 1;
    }
    serveVersion(*https, o.versionAnswer);
    httpsPort = o.httpsPort == 0 ? https->bind_to_any_port(o.bind) : (https->bind_to_port(o.bind, o.httpsPort) ? o.httpsPort : -1);
    if (httpsPort < 0) {
      std::cerr << "outpost-server: cannot bind HTTPS " << o.bind << ":" << o.httpsPort << "\n";
      return 1;
    }
  }
  if (http) threads.emplace_back([&] { http->listen_after_bind(); });
  if (https) threads.emplace_back([&] { https->listen_after_bind(); });

  logLine(nlohmann::json{{"udp", udp->port()}, {"http", httpPort}, {"https", httpsPort}}.dump());
  // A write to a Redis that went away must be an error to handle, not the end of the server.
  std::signal(SIGPIPE, SIG_IGN);
  if (!o.directory.empty()) {
    directory = std::make_unique<outpost::directory::RedisDirectory>(dir, logLine);
    service.setDirectory(directory.get());
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  double lastTick = 0;
  while (!stopping) {
    udp->pump(5, seconds());
    double now = seconds();
    service.pollDirectory(now);
    if (now - lastTick >= 0.1) {
      lastTick = now;
      service.tick(now);
      udp->flush();
    }
  }
  service.setDirectory(nullptr);
  directory.reset();  // leaves the directory: this server's rooms go from every lobby at once
  if (http) http->stop();
  if (https) https->stop();
  for (auto& t : threads) t.join();
  logLine("stopped");
  return 0;
}
