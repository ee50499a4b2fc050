#pragma once
// The room service's logic: peers, the lobby, the rooms and every rule of the service, with no
// socket in it. The real server (outpost-server), the game's embedded host and the tests all
// drive this one class: a transport reports connections, packets and losses, and the service
// answers through its ServiceLink. Nothing a peer sends is trusted: the service stamps the
// sender's actor number on all it relays, checks every view id, owner and sender policy, and
// drops (and logs) whatever breaks a rule; the room and the other peers go on.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "net/Policies.h"
#include "net/Room.h"
#include "net/RoomDirectory.h"

namespace outpost::net {

class ServiceLink {
 public:
  virtual ~ServiceLink() = default;
  virtual void send(PeerId peer, const Bytes& packet, bool reliable) = 0;
  // Ends the peer's connection from the service's side (refused, or silent too long). The
  // transport does not report this peer's disconnection back.
  virtual void close(PeerId peer) = 0;
};

struct ServiceLimits {
  size_t maxPacketBytes = kMaxPacketBytes;
  size_t maxPlayerName = 32;      // code points; longer names are cut
  size_t maxRoomName = 64;        // code points; longer names are refused
  double silentSeconds = 10;      // a peer heard from for this long is dropped
  double rejoinSeconds = 30;      // a dropped member keeps his seat and objects this long
  double messagesPerSecond = 600; // per peer, sustained ...
  double messageBurst = 1200;     // ... with this much credit
};

struct ServiceStats {
  uint64_t received = 0, relayed = 0, refused = 0;
};

class RoomService {
 public:
  using Logger = std::function<void(const std::string&)>;
  RoomService(ServiceLink& link, OperationPolicies policies, Logger log, ServiceLimits limits = {},
              uint64_t tokenSeed = std::random_device{}());

  void peerConnected(PeerId peer, double now);
  // The connection is gone (lost or closed by the peer): a room member becomes inactive and
  // may rejoin within the rejoin window.
  void peerDisconnected(PeerId peer, double now);
  void receive(PeerId peer, const uint8_t* data, size_t size, double now);
  // Liveness and the end of rejoin windows; call it regularly.
  void tick(double now);

  // With several servers behind one lobby: rooms are claimed in, reported to and listed from
  // `directory` (which outlives the service); a room of another server is answered with a
  // Redirect. Without one the service stands alone.
  void setDirectory(RoomDirectory* directory) { directory_ = directory; }
  // The directory's answers and list changes; call it often (every turn of the server's loop).
  void pollDirectory(double now);

  const ServiceStats& stats() const { return stats_; }
  const Room* room(const std::string& appVersion, const std::string& name) const;
  size_t roomCount() const { return rooms_.size(); }
  size_t peerCount() const { return peers_.size(); }

 private:
  struct Peer {
    PeerId id = 0;
    bool greeted = false;
    bool closing = false;  // refused: closed once its message is handled
    std::string appVersion, name;
    uint64_t token = 0;
    double lastHeard = 0;
    bool anyReliable = false, anyUnreliable = false;
    uint32_t lastReliable = 0, lastUnreliable = 0;
    uint32_t sentReliable = 0, sentUnreliable = 0;
    double credit = 0, creditAt = 0;
    double lastRateLog = -1e9;
    bool inLobby = false;
    Room* room = nullptr;
    uint16_t actor = 0;
    uint64_t claim = 0;  // a room name asked of the directory, not yet answered
  };
  struct PendingCreate {
    PeerId peer = 0;
    std::string appVersion;
    CreateRoom request;
  };
  using RoomKey = std::pair<std::string, std::string>;  // app version, name

  void handle(Peer& p, Message& m, double now);
  void onHello(Peer& p, Hello& m);
  void onCreateRoom(Peer& p, CreateRoom& m);
  void onJoinRoom(Peer& p, const std::string& name);
  void onRejoinRoom(Peer& p, RejoinRoom& m);
  void onLeaveRoom(Peer& p);
  void onSetName(Peer& p, SetName& m);
  void onLoadLevel(Peer& p, LoadLevel& m);
  void onCreate(Peer& p, Create& m);
  void onDestroy(Peer& p, Destroy& m);
  void onCall(Peer& p, Call& m);
  void onStream(Peer& p, Stream& m);

  void makeRoom(Peer& p, CreateRoom& m);
  void claimAnswered(const ClaimAnswer& a);
  void reportRoom(const Room& r);
  void enterRoom(Peer& p, Room& r, uint16_t actor);
  void memberGone(Room& r, uint16_t actor, bool leftForGood, double now);
  void removeForGood(Room& r, uint16_t actor);
  void announceMaster(Room& r);
  void closeRoomIfEmpty(Room& r);
  bool takeCredit(Peer& p, double now);
  bool checkName(const std::string& what, std::string& name, size_t maxLength, bool cut, std::string& why) const;

  void send(Peer& p, const Message& m);
  void sendToRoom(Room& r, const Message& m, PeerId except);
  void refuse(Peer& p, const std::string& why);
  void drop(Peer& p, const std::string& what);
  void roomFailed(Peer& p, RoomOp op, uint8_t code, const std::string& text);
  void markLobbyDirty(const std::string& appVersion) { lobbyDirty_[appVersion] = true; }
  void flushLobbies();
  LobbyList lobbyList(const std::string& appVersion) const;
  std::string who(const Peer& p) const;

  ServiceLink& link_;
  OperationPolicies policies_;
  Logger log_;
  ServiceLimits limits_;
  std::mt19937_64 tokens_;
  ServiceStats stats_;
  std::map<PeerId, Peer> peers_;
  std::map<RoomKey, std::unique_ptr<Room>> rooms_;
  std::map<std::string, bool> lobbyDirty_;
  double now_ = 0;
  RoomDirectory* directory_ = nullptr;
  uint64_t nextClaim_ = 0;
  std::map<uint64_t, PendingCreate> claims_;
};

}  // namespace outpost::net
