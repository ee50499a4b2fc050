/*
 * Keeps one device's link to the room service and mirrors the room in its World: players, level
 * and networked objects. At the start of a frame poll() decodes packets into `held_` and process()
 * applies them one by one, pausing while a scene loads; at the end tick() sends the streams of
 * this device's own objects. Callbacks are queued by emit() and run by dispatch() after each
 * message, not in the middle of one. `state_` decides which requests and answers count, and
 * `views_` maps view ids to live objects. Taking a view out of it before destroying its object is
 * what keeps that destruction from being announced.
 */
#include "net/Client.h"

#include <cmath>

#include "net/Enet.h"

namespace outpost::net {

// The switch has no default, so a compiler can warn about a state left out; "?" covers a value
// outside the enum.
const char* stateName(ClientState s) {
  switch (s) {
    case ClientState::Disconnected: return "disconnected";
    case ClientState::Connecting: return "connecting";
    case ClientState::Connected: return "connected";
    case ClientState::InLobby: return "lobby";
    case ClientState::Joining: return "joining";
    case ClientState::InRoom: return "room";
    case ClientState::Leaving: return "leaving";
  }
  return "?";
}

namespace {

// Turns a call argument into one of the few types the network carries; anything else gives no
// value and the caller refuses the call.
std::optional<Value> toValue(const Json& j) {
  if (j.is_boolean()) return Value(j.get<bool>());
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Unsigned numbers are compared as unsigned first, because 18446744073709551615 read as a
    // signed 64-bit number would be -1 and pass. 2147483648, one above the limit, is refused.
    if (j.is_number_unsigned() ? j.get<uint64_t>() <= INT32_MAX
                               : (j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX))
      return Value(static_cast<int32_t>(j.get<int64_t>()));
    return std::nullopt;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // The bound lies just under the largest float, so the cast below stays in range.
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) return std::nullopt;
    return Value(static_cast<float>(d));
  }
  if (j.is_string()) return Value(j.get<std::string>());
  if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number()) {
    auto v = Vec3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    // Checked after the narrowing to float, since a large double such as 1e39 may become infinite
    // only there.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return std::nullopt;
    return Value(v);
  }
  return std::nullopt;
}

Json toJson(const Value& v) {
  return std::visit(
      [](const auto& x) -> Json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Vec3>) return vecToJson(x);
        else return Json(x);
      },
      v);
}

// Walks from the object's own type up to its bases, so an operation of the derived type wins over
// one of the same name and arity below it. Operations marked Local are passed over and so cannot
// be reached from the network.
const OpInfo* findNetworkedOp(const TypeInfo& type, const std::string& op, size_t arity) {
  for (const TypeInfo* t = &type; t; t = t->base)
    for (const auto& o : t->ops)
      if (o.name == op && o.arity == arity && o.network != NetPolicy::Local) return &o;
  return nullptr;
}

}  // namespace

Client::Client(World& world, TransportFactory transports, OperationPolicies policies)
    : world_(world), transports_(std::move(transports)), policies_(std::move(policies)) {}

Client::~Client() {
  // Tells the service, but queues no callback: nobody would be left to dispatch it.
  if (transport_) transport_->disconnect();
}

// Takes effect at the next connect(). A connection already open and the remembered way back for a
// rejoin keep their own factory.
void Client::setTransportFactory(TransportFactory f, std::string label) {
  transports_ = std::move(f);
  serviceLabel_ = std::move(label);
}

// Logs and returns false, so a refusal fits in one return statement; functions that return a
// pointer add nullptr after a comma.
bool Client::refuse(const std::string& what) {
  world_.log().warning("network: " + what);
  return false;
}

// ---------------------------------------------------------------- connection

bool Client::connect() { return connectVia(transports_); }

bool Client::connectVia(const TransportFactory& f) {
  if (state_ != ClientState::Disconnected) return refuse("connect: already " + std::string(stateName(state_)));
  // Remembered so that onRoomJoined() can store which server the room was found on.
  current_ = f;
  redirecting_ = false;
  transport_ = f ? f() : nullptr;
  // The state is still Disconnected here, so a later attempt is possible.
  if (!transport_) return refuse("connect: no service to connect to");
  sentReliable_ = sentUnreliable_ = 0;
  state_ = ClientState::Connecting;
  transport_->connect();
  return true;
}

void Client::disconnect() {
  if (!transport_) return;
  transport_->disconnect();
  closed("disconnected by the client");
}

void Client::dropConnection() {
  if (!transport_) return;
  transport_->abandon();
  closed("the connection was lost");
}

// Common end of every lost or closed connection. The transport goes first, so whatever the
// clean-up triggers can send nothing. The rejoin room, token and factory are left alone on
// purpose: reconnectAndRejoin() needs them after exactly this.
void Client::closed(const std::string& cause) {
  transport_.reset();
  // Read before the state changes on the next line.
  bool wasInRoom = state_ == ClientState::InRoom;
  state_ = ClientState::Disconnected;
  rejoinAfterConnect_ = false;
  held_.clear();
  rooms_.clear();
  playersInRooms_ = 0;
  if (wasInRoom) destroyNetworkObjects([](const NetworkView&) { return true; });
  forgetRoom();
  emit([cause](NetworkCallbacks& cb) { cb.OnDisconnected(cause); });
}

void Client::forgetRoom() {
  room_.clear();
  level_.clear();
  actor_ = master_ = 0;
  players_.clear();
  ownIds_.clear();
  views_.clear();
}

void Client::setPlayerName(const std::string& name) {
  playerName_ = name;
  // Before the handshake ends nothing may be sent here; the Welcome branch compares with
  // `helloName_` and sends a name changed in between.
  if (isConnected()) send(SetName{name});
  if (auto it = players_.find(actor_); it != players_.end()) it->second.name = name;
}

bool Client::joinLobby() {
  if (state_ == ClientState::InLobby) return true;
  if (state_ != ClientState::Connected) return refuse("join the lobby: " + std::string(stateName(state_)));
  // Repeated calls ask once. True means asked, not entered: the state changes when the first room
  // list arrives.
  if (!lobbyAsked_) send(JoinLobby{});
  lobbyAsked_ = true;
  return true;
}

bool Client::leaveLobby() {
  if (state_ != ClientState::InLobby && !(state_ == ClientState::Connected && lobbyAsked_))
    return refuse("leave the lobby: not in it");
  send(LeaveLobby{});
  // Cleared also while the answer is still on its way, so a late room list does not put the client
  // into a lobby it has left.
  lobbyAsked_ = false;
  bool was = state_ == ClientState::InLobby;
  state_ = ClientState::Connected;
  if (was) emit([](NetworkCallbacks& cb) { cb.OnLeftLobby(); });
  return true;
}

bool Client::createRoom(const std::string& name, const RoomOptions& o) {
  if (state_ != ClientState::Connected && state_ != ClientState::InLobby)
    return refuse("create a room: " + std::string(stateName(state_)));
  send(CreateRoom{name, o.maxPlayers, o.listed, o.open, o.thisServer});
  // The whole request is kept, because a redirect has to repeat it at another server.
  request_ = {RoomOp::Create, name, o};
  redirects_ = 0;
  // Must be saved before the state becomes Joining; a failed request returns to it.
  joinFrom_ = state_;
  state_ = ClientState::Joining;
  return true;
}

bool Client::joinRoom(const std::string& name) {
  if (state_ != ClientState::Connected && state_ != ClientState::InLobby)
    return refuse("join a room: " + std::string(stateName(state_)));
  send(JoinRoom{name});
  request_ = {RoomOp::Join, name, {}};
  redirects_ = 0;
  joinFrom_ = state_;
  state_ = ClientState::Joining;
  return true;
}

bool Client::leaveRoom() {
  if (state_ != ClientState::InRoom) return refuse("leave the room: not in one");
  send(LeaveRoom{});
  state_ = ClientState::Leaving;
  // Leaving on purpose gives up the way back, unlike a lost connection.
  rejoinRoom_.clear();
  // The local copies go at once, without waiting for LeftRoom and without a Destroy for each: the
  // service has the LeaveRoom already.
  destroyNetworkObjects([](const NetworkView&) { return true; });
  forgetRoom();
  return true;
}

bool Client::reconnectAndRejoin() {
  if (rejoinRoom_.empty()) return refuse("rejoin: no room to go back to");
  if (state_ != ClientState::Disconnected) return refuse("rejoin: already " + std::string(stateName(state_)));
  // Goes back to the server where the room was joined, which after a redirect is not the one
  // `transports_` leads to.
  if (!connectVia(rejoinVia_ ? rejoinVia_ : transports_)) return false;
  // Set only after the attempt has started, so a failed start leaves no rejoin pending. The
  // Welcome branch uses it up.
  rejoinAfterConnect_ = true;
  return true;
}

bool Client::loadLevel(const std::string& level) {
  if (!inRoom()) return refuse("load a level for the room: not in a room");
  if (!isMasterClient()) return refuse("load a level for the room: only the master client does");
  // The room is in that level already and so is this device: nothing to load again.
  if (level == level_ && world_.sceneName() == level) return true;
  level_ = level;
  send(LoadLevel{level});
  // The old level's objects go with it, so their ids are free for the new level.
  ownIds_.clear();
  // Set before the load, since sceneUnloading() reads it to tell the room's own level change from
  // a scene left for another reason.
  levelWait_ = true;
  world_.loadScene(level);
  return true;
}

std::vector<NetPlayer> Client::players() const {
  std::vector<NetPlayer> out;
  for (auto& [a, p] : players_) out.push_back(p);
  return out;
}

std::optional<NetPlayer> Client::player(int actor) const {
  auto it = players_.find(actor);
  if (it == players_.end()) return std::nullopt;
  return it->second;
}

// ---------------------------------------------------------------- the frame

void Client::frame(FramePhase phase, float) {
  // Receiving comes first, so the frame's game code sees the newest state; sending comes last, so
  // streams carry what that code produced.
  if (phase == FramePhase::Input) poll();
  else if (phase == FramePhase::EndOfFrame) tick(world_.unscaledDeltaTime());
}

bool Client::holding() const { return levelWait_ || world_.sceneLoadPending(); }

// Takes in the network once a frame. Packets are decoded even while a level loads, but their
// messages wait in `held_`, because creations need the templates and objects of the new level.
void Client::poll() {
  unloading_ = false;
  // A level asked for at the end of the last frame is in place now (or failed to load).
  if (levelWait_ && !world_.sceneLoadPending()) {
    levelWait_ = false;
    // The wait ends even if the load failed; the error is logged and messages flow again rather
    // than piling up.
    if (!level_.empty() && world_.sceneName() != level_)
      world_.log().error("network: the room's level '" + level_ + "' could not be loaded");
  }
  if (transport_) {
    std::vector<TransportEvent> events;
    transport_->poll(world_.unscaledTime(), events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Connected) {
        // Kept to find out later whether the name changed during the handshake.
        helloName_ = playerName_;
        send(Hello{kProtocolVersion, settings_.appVersion, playerName_});
      } else if (e.type == TransportEvent::Type::Disconnected) {
        closed(e.reason.empty() ? "the connection was lost" : e.reason);
        // closed() has released the transport, so the remaining events of this batch have nothing
        // to belong to.
        break;
      } else {
        std::string error;
        auto d = decode(e.data, &error);
        if (!d) {
          world_.log().error("network: a malformed packet from the service: " + error);
          // One unreadable packet is dropped and the connection stays.
          continue;
        }
        held_.push_back(std::move(d->message));
      }
    }
  }
  dispatch();
  // All conditions are tested again for each message: a message or its callback may start a scene
  // load or end the connection.
  while (!held_.empty() && !holding() && transport_) {
    // Moved out before it is processed, since processing can clear `held_`, as a redirect or a
    // refusal does.
    Message m = std::move(held_.front());
    held_.pop_front();
    process(m);
    dispatch();
  }
}

void Client::tick(float unscaledDt) {
  if (!transport_) return;
  sinceSent_ += unscaledDt;
  tickClock_ += unscaledDt;
  // A rate of 0 or less falls back to ten sends a second.
  float period = settings_.sendRate > 0 ? 1.0f / settings_.sendRate : 0.1f;
  if (tickClock_ >= period && inRoom() && !holding()) {
    // Keeps the remainder and drops whole missed periods: with a period of 0.1 and a clock at
    // 0.35, one round is sent and 0.05 stays, rather than three rounds in a burst.
    tickClock_ = std::fmod(tickClock_, period);
    for (auto& [id, ref] : views_) {
      NetworkView* v = ref.get();
      if (!v || !v->isMine() || v->observed.empty()) continue;
      NetStream out(true);
      // All observed components write into one stream in the order of `observed`. onStreamed()
      // reads in that same order, so the list must be equal on every device.
      for (const auto& typeName : v->observed)
        if (auto* c = v->gameObject().getComponent(typeName))
          if (auto* obs = dynamic_cast<StreamObserver*>(c)) world_.guarded(c, "OnSerializeNetworkView", [&] { obs->OnSerializeNetworkView(out); });
      // The number rises only when something is sent; receivers use it to drop late packets.
      if (!out.values().empty()) send(Stream{static_cast<uint32_t>(id), ++v->sentStreamSeq_, out.values()});
    }
  }
  // A connection that has nothing to say still shows that it lives.
  if (isConnected() && sinceSent_ >= 1) send(Ping{});
}

void Client::send(const Message& m) {
  if (!transport_) return;
  bool reliable = isReliable(m);
  // Reliable and unreliable packets are numbered apart, and only the counter of the kind being
  // sent moves.
  Bytes b = encode(m, reliable ? ++sentReliable_ : ++sentUnreliable_);
  if (b.size() > kMaxPacketBytes) {
    // Gives the number back, so the reliable sequence has no gap for a packet that never left.
    if (reliable) --sentReliable_;
    refuse(std::string("a ") + kindName(kindOf(m)) + " of " + std::to_string(b.size()) + " bytes is too large to send");
    return;
  }
  transport_->send(b, reliable);
  sinceSent_ = 0;
}

void Client::emit(Event e) { events_.push_back(std::move(e)); }

// Runs queued callbacks on active, enabled components. Each event is taken off the queue before it
// runs, and the loop goes on until none is left, so events added by a callback are delivered in
// the same pass.
void Client::dispatch() {
  while (!events_.empty()) {
    Event e = std::move(events_.front());
    events_.pop_front();
    for (GameObject* o : world_.allObjects())
      for (auto& c : o->components()) {
        auto* cb = dynamic_cast<NetworkCallbacks*>(c.get());
        if (!cb || !c->isActiveAndEnabled()) continue;
        Component* comp = c.get();
        world_.guarded(comp, "network callback", [&] { e(*cb); });
      }
  }
}

// ---------------------------------------------------------------- messages

void Client::process(Message& msg) {
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Welcome>) {
          if (redirecting_ && state_ == ClientState::Joining) {
            // At the room's server: the same request again, to be answered here.
            redirecting_ = false;
            // The token now belongs to the new server; onRoomJoined() stores it for a rejoin
            // there.
            token_ = m.token;
            if (request_.op == RoomOp::Create) {
              const RoomOptions& o = request_.options;
              // The last argument is true whatever the first request said: the room is to be made
              // on this server.
              send(CreateRoom{request_.room, o.maxPlayers, o.listed, o.open, true});
            } else {
              send(JoinRoom{request_.room});
            }
            return;
          }
          // A Welcome that nobody waits for changes nothing.
          if (state_ != ClientState::Connecting) return;
          state_ = ClientState::Connected;
          token_ = m.token;
          lobbyAsked_ = false;
          // A name set while the handshake was under way is not lost.
          if (playerName_ != helloName_) send(SetName{playerName_});
          emit([](NetworkCallbacks& cb) { cb.OnConnectedToMaster(); });
          // A pending rejoin comes before the automatic lobby, since the client can wait for only
          // one of them.
          if (rejoinAfterConnect_) {
            rejoinAfterConnect_ = false;
            send(RejoinRoom{rejoinRoom_, rejoinToken_});
            joinFrom_ = ClientState::Connected;
            state_ = ClientState::Joining;
          } else if (settings_.autoJoinLobby) {
            joinLobby();
          }
        } else if constexpr (std::is_same_v<M, Refused>) {
          world_.log().error("network: the service refused: " + m.reason);
          if (transport_) transport_->disconnect();
          closed("refused: " + m.reason);
        } else if constexpr (std::is_same_v<M, LobbyList>) {
          rooms_ = m.rooms;
          playersInRooms_ = m.playersInRooms;
          // The first list after asking is the confirmation of entry. That one message then gives
          // two callbacks, OnJoinedLobby before OnRoomListUpdate.
          if (state_ == ClientState::Connected && lobbyAsked_) {
            state_ = ClientState::InLobby;
            emit([](NetworkCallbacks& cb) { cb.OnJoinedLobby(); });
          }
          if (state_ == ClientState::InLobby) emit([](NetworkCallbacks& cb) { cb.OnRoomListUpdate(); });
        } else if constexpr (std::is_same_v<M, RoomJoined>) {
          onRoomJoined(m);
        } else if constexpr (std::is_same_v<M, Redirect>) {
          followRedirect(m);
        } else if constexpr (std::is_same_v<M, RoomFailed>) {
          // Back to where the request came from. Lobby is restored only if it is still asked for;
          // after a redirect it is not, so the result is Connected.
          if (state_ == ClientState::Joining) state_ = joinFrom_ == ClientState::InLobby && lobbyAsked_ ? ClientState::InLobby : ClientState::Connected;
          // Refused at the server a redirect led to: its lobby, as at the first one.
          if (state_ == ClientState::Connected && redirects_ > 0 && settings_.autoJoinLobby) joinLobby();
          world_.log().info("network: " + m.text);
          int code = m.code;
          std::string text = m.text;
          if (m.op == RoomOp::Create) emit([code, text](NetworkCallbacks& cb) { cb.OnCreateRoomFailed(code, text); });
          else emit([code, text](NetworkCallbacks& cb) { cb.OnJoinRoomFailed(code, text); });
        } else if constexpr (std::is_same_v<M, PlayerEntered>) {
          if (!inRoom()) return;
          NetPlayer p{m.player.actor, m.player.name, m.player.active, false, m.player.actor == master_};
          players_[p.actor] = p;
          emit([p](NetworkCallbacks& cb) { cb.OnPlayerEnteredRoom(p); });
        } else if constexpr (std::is_same_v<M, PlayerLeft>) {
          auto it = players_.find(m.actor);
          if (it == players_.end()) return;
          // Copied before the entry is erased, because the callback runs later and still needs the
          // player's data.
          NetPlayer p = it->second;
          players_.erase(it);
          int actor = m.actor;
          // The room's objects stay: they are the master client's, whoever that is now.
          destroyNetworkObjects([actor](const NetworkView& v) { return !v.isRoomObject() && v.ownerActor() == actor; });
          emit([p](NetworkCallbacks& cb) { cb.OnPlayerLeftRoom(p); });
        } else if constexpr (std::is_same_v<M, PlayerActivity>) {
          // An inactive player keeps his entry and his objects; only PlayerLeft removes them.
          if (auto it = players_.find(m.actor); it != players_.end()) it->second.active = m.active;
        } else if constexpr (std::is_same_v<M, NameChanged>) {
          if (auto it = players_.find(m.actor); it != players_.end()) it->second.name = m.name;
        } else if constexpr (std::is_same_v<M, MasterChanged>) {
          if (!inRoom()) return;
          master_ = m.actor;
          // Refreshes the flag on every entry, so the former master loses it in the same step.
          for (auto& [a, p] : players_) p.isMaster = a == master_;
          if (auto p = player(master_)) emit([pl = *p](NetworkCallbacks& cb) { cb.OnMasterClientSwitched(pl); });
        } else if constexpr (std::is_same_v<M, LevelChanged>) {
          if (!inRoom()) return;
          // Recorded even when `syncLevel` is off, so loadLevel() compares with the room's real
          // level.
          level_ = m.level;
          if (settings_.syncLevel && world_.sceneName() != level_) {
            levelWait_ = true;
            world_.loadScene(level_);
          }
        } else if constexpr (std::is_same_v<M, LeftRoom>) {
          // Accepted only as the answer to leaveRoom(), which has already cleared the room's data.
          if (state_ != ClientState::Leaving) return;
          state_ = ClientState::Connected;
          lobbyAsked_ = false;
          emit([](NetworkCallbacks& cb) { cb.OnLeftRoom(); });
          if (settings_.autoJoinLobby) joinLobby();
        } else if constexpr (std::is_same_v<M, Created>) {
          if (inRoom()) onCreated(m.actor, m.creation);
        } else if constexpr (std::is_same_v<M, Destroyed>) {
          if (!inRoom()) return;
          NetworkView* v = view(static_cast<int>(m.viewId));
          // Only the owner's word counts. The view leaves the map before its object is destroyed,
          // so viewDestroyed() finds nothing and sends no Destroy of its own.
          if (v && v->ownerActor() == m.actor) {
            views_.erase(v->viewID());
            world_.destroy(&v->gameObject());
          }
        } else if constexpr (std::is_same_v<M, Called>) {
          if (inRoom()) onCalled(m.actor, m.call);
        } else if constexpr (std::is_same_v<M, Streamed>) {
          if (inRoom()) onStreamed(m.actor, m.stream);
        } else {
          // Reached by message kinds that have no branch above; they are logged and otherwise
          // ignored.
          world_.log().error(std::string("network: the service sent a ") + kindName(kindOf(Message(m))));
        }
      },
      msg);
}

void Client::onRoomJoined(RoomJoined& m) {
  // An answer that arrives after the request was given up is dropped.
  if (state_ != ClientState::Joining) return;
  state_ = ClientState::InRoom;
  room_ = m.room;
  actor_ = m.actor;
  master_ = m.master;
  level_ = m.level;
  players_.clear();
  for (auto& p : m.players) players_[p.actor] = NetPlayer{p.actor, p.name, p.active, p.actor == actor_, p.actor == master_};
  // These three lines are the whole memory for reconnectAndRejoin(): the room, the token of this
  // server and the way to reach it.
  rejoinRoom_ = room_;
  rejoinToken_ = token_;
  rejoinVia_ = current_;
  lobbyAsked_ = false;
  // A late joiner goes to the room's level first; the cached creations that follow wait for it.
  if (settings_.syncLevel && !level_.empty() && world_.sceneName() != level_) {
    levelWait_ = true;
    world_.loadScene(level_);
  }
  emit([](NetworkCallbacks& cb) { cb.OnJoinedRoom(); });
}

void Client::followRedirect(const Redirect& r) {
  // A redirect must fit the request still open; one for another room or operation is stale.
  if (state_ != ClientState::Joining || r.room != request_.room || r.op != request_.op) return;
  std::string host, error;
  uint16_t port = 0;
  // Two servers that each think the other holds the room would send it back and forth.
  if (++redirects_ > 2 || !parseHostPort(r.address, host, port, error)) {
    // Two redirects are followed, the third fails. The address is not parsed in that case, so an
    // empty `error` tells the two causes apart.
    std::string why = error.empty() ? "sent on too often looking for '" + r.room + "'" : "a bad redirect: " + error;
    world_.log().warning("network: " + why);
    state_ = joinFrom_ == ClientState::InLobby && lobbyAsked_ ? ClientState::InLobby : ClientState::Connected;
    if (r.op == RoomOp::Create) emit([why](NetworkCallbacks& cb) { cb.OnCreateRoomFailed(6, why); });
    else emit([why](NetworkCallbacks& cb) { cb.OnJoinRoomFailed(6, why); });
    return;
  }
  world_.log().info("network: the room '" + r.room + "' is on " + r.address + ": going there");
  // The name and the version go in the new handshake; the lobby of the last server is left.
  transport_->disconnect();
  // Replaces the current factory, so a later rejoin goes straight to the server that holds the
  // room.
  current_ = enetFactory(host, port);
  transport_ = current_();
  // The new server counts packets from the start. closed() is not used for the change, so the game
  // gets no OnDisconnected.
  sentReliable_ = sentUnreliable_ = 0;
  held_.clear();  // the rest of the last server's talk
  lobbyAsked_ = false;
  joinFrom_ = ClientState::Connected;
  // With the state still Joining, this makes the next Welcome repeat the request instead of
  // reporting a fresh connection.
  redirecting_ = true;
  transport_->connect();
}

// ---------------------------------------------------------------- networked objects

std::vector<NetworkView*> Client::viewsOf(GameObject& root, bool addRootView) {
  if (addRootView && !root.getComponent<NetworkView>()) root.addComponent<NetworkView>();
  std::vector<NetworkView*> out;
  // Lists parents before children and children in their order. Copies of one template therefore
  // give the same list on each device, and the i-th id fits the i-th view everywhere.
  auto walk = [&](GameObject& o, auto& self) -> void {
    for (auto* v : o.getComponents<NetworkView>()) out.push_back(v);
    for (GameObject* c : o.children()) self(*c, self);
  };
  walk(root, walk);
  return out;
}

// Each actor has a block of ids: actor 2 uses 2 * kViewsPerActor + 1 up to 3 * kViewsPerActor - 1.
// The lowest free one is taken, so ids of destroyed objects come back into use; none is returned
// when the block is full.
std::optional<uint32_t> Client::takeViewId() {
  for (uint32_t n = 1; n < kViewsPerActor; ++n) {
    uint32_t id = static_cast<uint32_t>(actor_) * kViewsPerActor + n;
    if (!ownIds_.count(id)) {
      ownIds_.insert(id);
      return id;
    }
  }
  return std::nullopt;
}

void Client::assignViews(GameObject& root, const std::vector<uint32_t>& ids, int owner, const std::string& templ) {
  auto views = viewsOf(root, true);
  for (size_t i = 0; i < views.size() && i < ids.size(); ++i) {
    NetworkView* v = views[i];
    v->viewId_ = static_cast<int>(ids[i]);
    // Ids below `kViewsPerActor` are the room's own, so such a view gets owner 0 and not its
    // creator.
    v->owner_ = ids[i] < kViewsPerActor ? 0 : owner;
    // Only the first view stands for the whole creation when it is destroyed.
    v->root_ = i == 0;
    v->template_ = templ;
    // Lets the first stream through whatever its number, as a late joiner may come in at any
    // count.
    v->anyStream_ = false;
    views_[v->viewId_] = v;
  }
}

std::optional<uint32_t> Client::takeRoomViewId(const std::vector<uint32_t>& taken) const {
  // From the top of the room's range down: whatever the room holds is known here.
  for (uint32_t id = kViewsPerActor - 1; id > 0; --id)
    if (!views_.count(static_cast<int>(id)) && std::find(taken.begin(), taken.end(), id) == taken.end()) return id;
  // `taken` above holds the ids already picked for the same creation, which are not in `views_`
  // yet.
  return std::nullopt;
}

GameObject* Client::instantiate(const std::string& templateName, Vec3 position, Quat rotation, uint8_t group) {
  return create(templateName, position, rotation, group, false);
}

GameObject* Client::instantiateRoomObject(const std::string& templateName, Vec3 position, Quat rotation, uint8_t group) {
  if (!isMasterClient()) return refuse("create the room object '" + templateName + "': not the master client"), nullptr;
  return create(templateName, position, rotation, group, true);
}

GameObject* Client::create(const std::string& templateName, Vec3 position, Quat rotation, uint8_t group, bool roomObject) {
  if (!inRoom()) return refuse("create '" + templateName + "' over the network: not in a room"), nullptr;
  GameObject* proto = world_.prototype(templateName);
  if (!proto) return refuse("create over the network: no template '" + templateName + "'"), nullptr;
  // A template without a view still counts as one, because assignViews() adds a view to the root.
  size_t count = std::max<size_t>(1, viewsOf(*proto, false).size());
  if (count > kMaxViewsPerCreation)
    return refuse("create '" + templateName + "': more than " + std::to_string(kMaxViewsPerCreation) + " views"), nullptr;
  std::vector<uint32_t> ids;
  for (size_t i = 0; i < count; ++i) {
    auto id = roomObject ? takeRoomViewId(ids) : takeViewId();
    if (!id) {
      // Returns the ids picked so far, or a failed creation would use them up. Room ids were never
      // entered in `ownIds_`.
      if (!roomObject)
        for (uint32_t t : ids) ownIds_.erase(t);
      return refuse("create '" + templateName + "': every view id of " + (roomObject ? "the room" : "this player") +
                    " is in use"),
             nullptr;
    }
    ids.push_back(*id);
  }
  // The object exists here at once, without waiting for the service; the Create message lets the
  // others build the same one with the same ids.
  GameObject* o = world_.instantiate(*proto, position, rotation);
  assignViews(*o, ids, actor_, templateName);
  send(Create{ids, templateName, position, rotation, group});
  return o;
}

void Client::onCreated(uint16_t actor, Create& c) {
  GameObject* proto = world_.prototype(c.templateName);
  if (!proto) {
    world_.log().error("network: actor " + std::to_string(actor) + " created '" + c.templateName +
                       "', a template this level does not have");
    return;
  }
  // One known id is enough to skip the creation, so a repeated message makes no second copy.
  for (uint32_t id : c.viewIds)
    if (view(static_cast<int>(id))) return;  // already here
  size_t expected = std::max<size_t>(1, viewsOf(*proto, false).size());
  // With different counts the ids would land on the wrong views, so nothing is created.
  if (expected != c.viewIds.size()) {
    world_.log().error("network: '" + c.templateName + "' has " + std::to_string(expected) + " views here, " +
                       std::to_string(c.viewIds.size()) + " at its creator's");
    return;
  }
  GameObject* o = world_.instantiate(*proto, c.position, c.rotation);
  assignViews(*o, c.viewIds, actor, c.templateName);
  // Coming back into a room, this device gets its own objects back.
  if (actor == actor_)
    for (uint32_t id : c.viewIds)
      if (id >= kViewsPerActor) ownIds_.insert(id);
}

NetworkView* Client::view(int viewId) const {
  auto it = views_.find(viewId);
  // Can be null even for a listed id, if the reference no longer leads to a live view.
  return it == views_.end() ? nullptr : it->second.get();
}

bool Client::destroy(GameObject& object) {
  auto* v = object.getComponent<NetworkView>();
  // An object unknown to the network is simply destroyed here, with nothing sent and no owner to
  // ask.
  if (!v || !v->isNetworked()) {
    world_.destroy(&object);
    return true;
  }
  if (!v->isMine()) return refuse("destroy '" + object.name() + "': it belongs to actor " + std::to_string(v->ownerActor()));
  world_.destroy(&object);  // its view's OnDestroy tells the room
  return true;
}

// Called when a view goes, and decides whether the room must hear of it. Only the root view of
// this player's own creation sends a Destroy, and only while in a room and not during a scene
// change.
void Client::viewDestroyed(NetworkView& v) {
  auto it = views_.find(v.viewID());
  // The id may already belong to another object, so the entry must lead to this very view.
  if (it == views_.end() || it->second.get() != &v) return;
  views_.erase(it);
  if (unloading_ || !v.isRoot() || v.ownerActor() != actor_ || !inRoom()) return;
  // The whole creation goes: its views below the root go with it.
  send(Destroy{static_cast<uint32_t>(v.viewID())});
  // The walk starts at the root itself, so its own id is freed here along with those below it.
  for (NetworkView* child : viewsOf(v.gameObject(), false)) {
    ownIds_.erase(static_cast<uint32_t>(child->viewID()));
    views_.erase(child->viewID());
  }
}

// Works in two passes, since destroying while walking `views_` would change the map under the
// loop. The views are taken out first, which keeps viewDestroyed() silent.
void Client::destroyNetworkObjects(std::function<bool(const NetworkView&)> which) {
  std::vector<GameObject*> doomed;
  for (auto& [id, ref] : views_) {
    NetworkView* v = ref.get();
    if (v && v->isRoot() && which(*v)) doomed.push_back(&v->gameObject());
  }
  for (GameObject* o : doomed) {
    for (NetworkView* v : viewsOf(*o, false)) views_.erase(v->viewID());
    world_.destroy(o);
  }
}

void Client::sceneUnloading() {
  // A scene left while in the room and not for the room's level change: this device's objects
  // leave the room with it.
  if (inRoom() && !levelWait_) {
    // Sent from here because the flag set below stops the views from announcing themselves one by
    // one. Room objects are left to the room.
    for (auto& [id, ref] : views_) {
      NetworkView* v = ref.get();
      if (v && v->isRoot() && !v->isRoomObject() && v->ownerActor() == actor_) send(Destroy{static_cast<uint32_t>(id)});
    }
    ownIds_.clear();
  }
  // Stays set until the next poll(), by which time the old scene's views have gone.
  unloading_ = true;
  views_.clear();
}

// ---------------------------------------------------------------- remote calls and streams

Component* Client::operationTarget(NetworkView& v, const std::string& op, size_t arity) const {
  // The first component with a matching name and arity takes the call, so the order of components
  // matters if two could.
  for (auto& c : v.gameObject().components())
    if (findNetworkedOp(c->typeInfo(), op, arity)) return c.get();
  return nullptr;
}

// Judges an incoming call by its sender. The default refuses Local and any policy not named here.
bool Client::allowedHere(NetPolicy p, int sender, const NetworkView& v) const {
  switch (p) {
    case NetPolicy::Owner: return sender == v.ownerActor();
    case NetPolicy::Master: return sender == master_;
    case NetPolicy::AnyMember: return players_.count(sender) > 0;
    default: return false;
  }
}

bool Client::rpc(NetworkView& v, const std::string& op, const std::vector<Json>& args) {
  auto policy = policies_.find(op);
  if (!policy) return refuse("'" + op + "' is no remote call");
  Component* target = operationTarget(v, op, args.size());
  if (!target)
    return refuse("no component of '" + v.gameObject().name() + "' takes the remote call '" + op + "' with " +
                  std::to_string(args.size()) + " arguments");
  // All arguments are converted before anything runs, so one bad argument leaves the object
  // untouched here and in the room.
  std::vector<Value> values;
  for (const Json& a : args) {
    auto val = toValue(a);
    if (!val) return refuse("the remote call '" + op + "': an argument of no network type: " + a.dump());
    values.push_back(*val);
  }
  // Outside a room, or on an object the network does not know, the call runs here alone and the
  // ownership tests do not apply.
  bool networked = v.isNetworked() && inRoom();
  if (networked) {
    if (*policy == NetPolicy::Owner && !v.isMine()) return refuse("'" + op + "' is the owner's call, and this copy is not his");
    if (*policy == NetPolicy::Master && !isMasterClient()) return refuse("'" + op + "' is the master client's call");
  }
  const OpInfo* info = findNetworkedOp(target->typeInfo(), op, args.size());
  world_.guarded(target, op.c_str(), [&] { info->call(*target, args); });
  // Sent after the local run, so this device does not wait for an answer to see the effect.
  if (networked) send(Call{static_cast<uint32_t>(v.viewID()), op, std::move(values)});
  return true;
}

void Client::onCalled(uint16_t actor, Call& c) {
  NetworkView* v = view(static_cast<int>(c.viewId));
  if (!v) return;  // gone here already
  auto policy = policies_.find(c.op);
  // The same policies as in rpc(), tested again on arrival: the sender's own test is not relied
  // on.
  if (!policy || !allowedHere(*policy, actor, *v)) {
    world_.log().warning("network: refused '" + c.op + "' from actor " + std::to_string(actor));
    return;
  }
  Component* target = operationTarget(*v, c.op, c.args.size());
  if (!target) {
    world_.log().warning("network: no component of '" + v->gameObject().name() + "' takes '" + c.op + "'");
    return;
  }
  std::vector<Json> args;
  for (auto& a : c.args) args.push_back(toJson(a));
  const OpInfo* info = findNetworkedOp(target->typeInfo(), c.op, args.size());
  world_.guarded(target, c.op.c_str(), [&] { info->call(*target, args); });
}

void Client::onStreamed(uint16_t actor, Stream& s) {
  NetworkView* v = view(static_cast<int>(s.viewId));
  // Only the owner may stream a view, and a device never overwrites the objects it owns itself.
  if (!v || v->ownerActor() != actor || v->isMine()) return;
  // With 7 as the last number, 6 and a second 7 are dropped and 9 is taken; the missing 8 is not
  // waited for.
  if (v->anyStream_ && s.seq <= v->lastStreamSeq_) return;  // stale: never over a newer one
  v->anyStream_ = true;
  v->lastStreamSeq_ = s.seq;
  // One stream serves all observers in turn, each going on where the one before stopped reading.
  NetStream in(std::move(s.values));
  for (const auto& typeName : v->observed)
    if (auto* c = v->gameObject().getComponent(typeName))
      if (auto* obs = dynamic_cast<StreamObserver*>(c)) world_.guarded(c, "OnSerializeNetworkView", [&] { obs->OnSerializeNetworkView(in); });
}

// Hands the client over to the World, so the returned reference is valid only as long as that
// World keeps it. The two phases are the ones frame() handles.
Client& installNet(World& w, TransportFactory transports, OperationPolicies policies) {
  return *w.addSystem(std::make_unique<Client>(w, std::move(transports), std::move(policies)),
                      {FramePhase::Input, FramePhase::EndOfFrame});
}

}  // namespace outpost::net
