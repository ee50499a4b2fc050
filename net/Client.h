#pragma once
// The network client of one World (one device): the connection's state machine, the lobby's
// room list, the room with its players, actor numbers and master client, networked creation
// by template name, remote calls by operation name and the state streams.
//
// Where it sits in the frame (a WorldSystem):
// - Input phase, after input is sampled and before the UI: the transport is polled and every
//   message that arrived is applied: creations, destructions, remote calls, streams, and the
//   callbacks (NetworkCallbacks) of every active, enabled component. So everything the network
//   brings happens on the main thread, inside the frame, before any Update sees the frame.
// - EndOfFrame phase, after LateUpdate and the frame's destructions: at each network tick
//   (settings().sendRate a second, of unscaled time, so a pause does not stop the streams) the
//   owned views' streams are written and sent, and a keep-alive goes out when nothing else did.
// A level change asked by the room (or a scene load asked by a callback) holds the messages
// that follow until the new scene is there, so they land in the level they belong to.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "net/NetworkView.h"
#include "net/Policies.h"
#include "net/Room.h"
#include "net/Transport.h"

namespace outpost::net {

enum class ClientState { Disconnected, Connecting, Connected, InLobby, Joining, InRoom, Leaving };
const char* stateName(ClientState s);

struct NetPlayer {
  int actor = 0;
  std::string name;
  bool active = true;
  bool isLocal = false;
  bool isMaster = false;
};

// Implemented by components that want the service's events. Delivered to every component of
// the World that implements it and is active and enabled, in creation order.
class NetworkCallbacks {
 public:
  virtual ~NetworkCallbacks() = default;
  virtual void OnConnectedToMaster() {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnDisconnected(const std::string& cause) {}
  virtual void OnRoomListUpdate() {}
  virtual void OnCreateRoomFailed(int code, const std::string& message) {}
  virtual void OnJoinRoomFailed(int code, const std::string& message) {}
  virtual void OnJoinedRoom() {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const NetPlayer& player) {}
  virtual void OnPlayerLeftRoom(const NetPlayer& player) {}
  virtual void OnMasterClientSwitched(const NetPlayer& master) {}
};

struct ClientSettings {
  std::string appVersion = "1";
  bool autoJoinLobby = true;
  bool syncLevel = true;   // follow the master client's level loads
  float sendRate = 10;     // network ticks a second
};

struct RoomOptions {
  uint8_t maxPlayers = 4;
  bool listed = true;
  bool open = true;
  bool thisServer = false;  // with several servers: here, not where the directory would place it
};

class Client : public WorldSystem {
 public:
  Client(World& world, TransportFactory transports, OperationPolicies policies);
  ~Client() override;

  ClientSettings& settings() { return settings_; }
  // Where the next connection goes (the embedded host, a real server); `label` for status.
  void setTransportFactory(TransportFactory f, std::string label);
  const std::string& serviceLabel() const { return serviceLabel_; }

  // ---- connection
  bool connect();
  void disconnect();
  // As a network fault would: the connection is gone at once, the service is not told.
  void dropConnection();
  ClientState state() const { return state_; }
  bool isConnected() const { return state_ != ClientState::Disconnected && state_ != ClientState::Connecting; }
  bool inLobby() const { return state_ == ClientState::InLobby; }
  bool inRoom() const { return state_ == ClientState::InRoom; }
  void setPlayerName(const std::string& name);
  const std::string& playerName() const { return playerName_; }

  // ---- lobby and rooms (false, with a log line, when the state does not allow it)
  bool joinLobby();
  bool leaveLobby();
  bool createRoom(const std::string& name, const RoomOptions& options);
  bool joinRoom(const std::string& name);
  bool leaveRoom();
  // Connects again and takes back the seat of the room this device dropped out of.
  bool reconnectAndRejoin();
  // The master client's level load, followed by every member.
  bool loadLevel(const std::string& level);

  const std::vector<RoomInfo>& rooms() const { return rooms_; }
  uint32_t playersInRooms() const { return playersInRooms_; }
  const std::string& roomName() const { return room_; }
  const std::string& roomLevel() const { return level_; }
  int localActor() const { return actor_; }
  int masterActor() const { return master_; }
  bool isMasterClient() const { return inRoom() && actor_ != 0 && actor_ == master_; }
  std::vector<NetPlayer> players() const;
  std::optional<NetPlayer> player(int actor) const;

  // ---- networked objects
  // Creates the template here at once, with view ids of this device's range, and on every
  // other member's device. Null (and logged) when not in a room, the template is unknown or
  // the range is used up.
  GameObject* instantiate(const std::string& templateName, Vec3 position, Quat rotation, uint8_t group = 0);
  // The same for an object of the room (the master client only): its view ids come from the
  // room's range (below 1000), it belongs to whoever is the master client and it stays in the
  // room when its creator leaves. Null (and logged) for a member who is not the master.
  GameObject* instantiateRoomObject(const std::string& templateName, Vec3 position, Quat rotation, uint8_t group = 0);
  // Destroys a networked object of this device's on every device.
  bool destroy(GameObject& object);
  NetworkView* view(int viewId) const;
  bool rpc(NetworkView& view, const std::string& op, const std::vector<Json>& args);

  // WorldSystem
  void frame(FramePhase phase, float dt) override;
  void sceneUnloading() override;

  // For NetworkView: a view of this device's went away; its creation goes everywhere.
  void viewDestroyed(NetworkView& v);

 private:
  using Event = std::function<void(NetworkCallbacks&)>;
  void poll();
  void tick(float unscaledDt);
  void process(Message& m);
  void onRoomJoined(RoomJoined& m);
  void onCreated(uint16_t actor, Create& c);
  void onCalled(uint16_t actor, Call& c);
  void onStreamed(uint16_t actor, Stream& s);
  void send(const Message& m);
  void emit(Event e);
  // Callbacks go out at fixed points of the poll, never from inside an API call: a component
  // that deactivates itself right after disconnect() hears nothing.
  void dispatch();
  void closed(const std::string& cause);
  void enterConnected();
  void forgetRoom();
  void destroyNetworkObjects(std::function<bool(const NetworkView&)> which);
  bool allowedHere(NetPolicy p, int sender, const NetworkView& v) const;
  Component* operationTarget(NetworkView& v, const std::string& op, size_t arity) const;
  bool refuse(const std::string& what);
  std::optional<uint32_t> takeViewId();
  std::optional<uint32_t> takeRoomViewId(const std::vector<uint32_t>& taken) const;
  GameObject* create(const std::string& templateName, Vec3 position, Quat rotation, uint8_t group, bool roomObject);
  void assignViews(GameObject& root, const std::vector<uint32_t>& ids, int owner, const std::string& templ);
  std::vector<NetworkView*> viewsOf(GameObject& root, bool addRootView);
  bool holding() const;
  bool connectVia(const TransportFactory& f);
  // A Redirect: the room is on another server; go there and ask again.
  void followRedirect(const Redirect& r);

  World& world_;
  TransportFactory transports_;
  std::string serviceLabel_ = "embedded";
  OperationPolicies policies_;
  ClientSettings settings_;
  std::unique_ptr<ClientTransport> transport_;
  ClientState state_ = ClientState::Disconnected;
  ClientState joinFrom_ = ClientState::Connected;
  bool lobbyAsked_ = false;
  std::deque<Event> events_;
  std::string playerName_;
  std::string helloName_;  // the name the handshake carried; a later one is sent once welcomed
  uint32_t sentReliable_ = 0, sentUnreliable_ = 0;
  float tickClock_ = 0, sinceSent_ = 0;

  std::vector<RoomInfo> rooms_;
  uint32_t playersInRooms_ = 0;
  std::string room_, level_;
  int actor_ = 0, master_ = 0;
  std::map<int, NetPlayer> players_;
  uint64_t token_ = 0;
  std::string rejoinRoom_;
  uint64_t rejoinToken_ = 0;
  bool rejoinAfterConnect_ = false;
  // Several servers: the connection's own factory (the service's, or a redirect's), the one the
  // room was joined through (a rejoin goes back there), and the room request being sent on.
  TransportFactory current_, rejoinVia_;
  struct Request {
    RoomOp op = RoomOp::Join;
    std::string room;
    RoomOptions options;
  };
  Request request_;
  int redirects_ = 0;
  bool redirecting_ = false;

  std::map<int, Ref<NetworkView>> views_;
  std::set<uint32_t> ownIds_;
  std::deque<Message> held_;
  bool levelWait_ = false;
  bool unloading_ = false;
};

// Installs a Client into the World (in the Input and EndOfFrame phases).
Client& installNet(World& w, TransportFactory transports, OperationPolicies policies);

}  // namespace outpost::net
