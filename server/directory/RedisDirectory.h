#pragma once
// The room directory of several outpost-servers, on Redis. In Redis:
//   outpost:nodes              set of the live servers' node ids
//   outpost:node:<id>          hash: address (host:port clients reach), players, rooms; expires
//   outpost:rooms              set of the room hashes' keys
//   outpost:room:<n>:<v>:<nm>  hash per room (n = length of the application version v, so the
//                              key is unambiguous): node, server (address), version, name,
//                              players, max, open, listed, active; expires
//   outpost:directory          pub/sub channel: every change of a room, as one line
// A server registers itself and refreshes its node and its rooms every heartbeat; they expire
// after three heartbeats of silence, so a dead server's rooms leave the directory by
// themselves. A name is claimed by a script run atomically in Redis: it takes the room's hash
// only when no other live node holds it, so of two servers asked at once, one wins.
//
// All Redis I/O runs on the directory's own thread, with a bound on every wait; the server's
// loop only queues and reads a local copy. A lost connection is retried (its copy of the other
// servers' rooms is dropped meanwhile) and, once back, this server registers again, claims its
// rooms again and reads the whole directory.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "net/RoomDirectory.h"
#include "server/directory/Redis.h"

namespace outpost::directory {

struct DirectoryOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 6379;
  std::string publicAddress;     // host:port of this server, as clients reach it
  double heartbeatSeconds = 1;   // a server's rooms expire after three heartbeats unheard
  double resyncSeconds = 30;     // the whole directory is read again this often
  int timeoutMs = 500;           // the longest wait for Redis: connecting, or one reply
  double listPushSeconds = 0.1;  // lobbies hear of other servers' changes at most this often
};

class RedisDirectory : public net::RoomDirectory {
 public:
  using Logger = std::function<void(const std::string&)>;
  RedisDirectory(DirectoryOptions options, Logger log);
  // Leaves the directory: this server's node and rooms are taken out at once.
  ~RedisDirectory() override;

  const std::string& nodeId() const { return node_; }

  bool reachable() const override { return reachable_; }
  void claim(uint64_t ticket, const std::string& appVersion, const net::RoomInfo& room, uint32_t activePlayers) override;
  void roomChanged(const std::string& appVersion, const net::RoomInfo& room, uint32_t activePlayers) override;
  void roomClosed(const std::string& appVersion, const std::string& name) override;
  std::vector<net::ClaimAnswer> answers() override;
  std::vector<net::RemoteRoom> otherRooms(const std::string& appVersion) const override;
  std::optional<net::RemoteRoom> otherRoom(const std::string& appVersion, const std::string& name) const override;
  std::optional<std::string> placeRoom(uint32_t ownPlayers, uint32_t ownRooms) const override;
  bool takeListChanged() override;

 private:
  using RoomKey = std::pair<std::string, std::string>;  // app version, name
  struct Op {
    enum class Kind { Claim, Change, Close } kind = Kind::Change;
    uint64_t ticket = 0;
    std::string appVersion;
    net::RoomInfo room;
    uint32_t active = 0;
  };
  struct OwnRoom {
    net::RoomInfo room;
    uint32_t active = 0;
    bool lost = false;  // another server holds the name now (after the directory was lost)
  };
  struct CachedRoom {
    std::string node;
    net::RemoteRoom room;
  };

  void push(Op op);
  void run();
  bool connectAll();
  void disconnectAll(const std::string& why);
  bool handleOps(std::deque<Op>& ops);
  bool heartbeat();
  bool refreshNodes();
  bool resync();
  void onMessage(const std::string& payload);
  void putRoom(const RoomKey& key, const OwnRoom& r);
  void leave();
  void wake();
  void markChanged();

  DirectoryOptions o_;
  Logger log_;
  std::string node_;
  double ttlMs_ = 3000;

  // Shared with the server's thread.
  mutable std::mutex mutex_;
  std::deque<Op> ops_;
  std::vector<net::ClaimAnswer> answers_;
  std::map<RoomKey, CachedRoom> others_;
  std::map<std::string, std::string> nodes_;  // live node id -> address
  bool listChanged_ = false;
  std::chrono::steady_clock::time_point lastPush_{};
  std::atomic<bool> reachable_{false};
  std::atomic<bool> stopping_{false};

  // The directory's thread only.
  std::unique_ptr<RedisConnection> cmd_, sub_;
  std::string putSha_, closeSha_;
  std::map<RoomKey, OwnRoom> own_;
  int wakeFds_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace outpost::directory
