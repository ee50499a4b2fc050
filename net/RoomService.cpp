/*
 * Runs the rooms for a set of peers and relays traffic between their members. Each incoming packet
 * passes checks of size, form, sequence, rate and handshake before its handler runs, and the
 * handler checks the sender's rights against the room before it stores or relays anything. Peers
 * point to their room and members hold their peer's id, so the two must change together. Lobby
 * changes are only marked and are sent out in one go at the end of an entry point. With a
 * directory set, creating a room waits for a claim that pollDirectory completes later.
 */
#include "net/RoomService.h"

#include <algorithm>

namespace outpost::net {

namespace {
// These numbers travel to clients in RoomFailed, so changing one changes the reason a client
// reads.
enum FailCode : uint8_t { BadName = 1, NameTaken = 2, Full = 3, Closed = 4, Missing = 5, NotReady = 6, NoSeat = 7 };
}

RoomService::RoomService(ServiceLink& link, OperationPolicies policies, Logger log, ServiceLimits limits,
                         uint64_t tokenSeed)
    : link_(link), policies_(std::move(policies)), log_(std::move(log)), limits_(limits), tokens_(tokenSeed) {}

std::string RoomService::who(const Peer& p) const {
  std::string s = "peer " + std::to_string(p.id);
  if (!p.name.empty()) s += " '" + p.name + "'";
  if (p.room) s += " (actor " + std::to_string(p.actor) + " in '" + p.room->name() + "')";
  return s;
}

// Rooms are keyed by version and name together, so two application versions can each have a room
// of the same name.
const Room* RoomService::room(const std::string& appVersion, const std::string& name) const {
  auto it = rooms_.find({appVersion, name});
  return it == rooms_.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- connections

void RoomService::peerConnected(PeerId id, double now) {
  now_ = now;
  Peer p;
  p.id = id;
  p.lastHeard = now;
  // A new peer starts with the full burst, so its opening messages are not held to the steady
  // rate.
  p.credit = limits_.messageBurst;
  p.creditAt = now;
  peers_[id] = p;
  log_("connect " + std::to_string(id));
}

// A lost connection counts as a drop, not a leave, so the member's seat is held for a rejoin. An
// unknown id is ignored, which lets the transport report a peer that tick or a refused handshake
// has already erased.
void RoomService::peerDisconnected(PeerId id, double now) {
  now_ = now;
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& p = it->second;
  log_("disconnect " + who(p));
  if (p.room) memberGone(*p.room, p.actor, false, now);
  if (p.inLobby) markLobbyDirty(p.appVersion);
  peers_.erase(it);
  flushLobbies();
}

void RoomService::tick(double now) {
  now_ = now;
  // The ids are gathered first because peerDisconnected erases from the map this loop walks.
  std::vector<PeerId> silent;
  for (auto& [id, p] : peers_)
    if (now - p.lastHeard > limits_.silentSeconds) silent.push_back(id);
  for (PeerId id : silent) {
    log_("drop " + who(peers_.at(id)) + ": silent for " + std::to_string(static_cast<int>(limits_.silentSeconds)) + " s");
    link_.close(id);
    peerDisconnected(id, now);
  }
  // Seats held for dropped members end after the rejoin window.
  std::vector<std::pair<Room*, uint16_t>> expired;
  // Gathered first for the same reason: the removals change the members and may destroy the room.
  // A room listed twice lives until its last expired seat is removed, because the seat still
  // waiting keeps it from being empty, so the stored pointers hold.
  for (auto& [key, r] : rooms_)
    for (auto& [actor, m] : r->members())
      if (!m.active && now - m.inactiveSince > limits_.rejoinSeconds) expired.push_back({r.get(), actor});
  for (auto& [r, actor] : expired) {
    log_("room '" + r->name() + "': actor " + std::to_string(actor) + " did not come back");
    removeForGood(*r, actor);
    closeRoomIfEmpty(*r);
  }
  flushLobbies();
}

void RoomService::receive(PeerId id, const uint8_t* data, size_t size, double now) {
  now_ = now;
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& p = it->second;
  ++stats_.received;
  if (size > limits_.maxPacketBytes) {
    drop(p, "a packet of " + std::to_string(size) + " bytes (the most is " + std::to_string(limits_.maxPacketBytes) + ")");
    return;
  }
  std::string error;
  auto d = decode(data, size, &error);
  if (!d) {
    drop(p, "a malformed packet: " + error);
    return;
  }
  // Sequence numbers: reliable messages come in order, one after the other; unreliable ones
  // only forward. Anything else is a replay (or a forgery) and goes nowhere.
  if (isReliable(d->message)) {
    // The first reliable message sets the base, whatever its number. After 7 only 8 is taken.
    if (p.anyReliable && d->sequence != p.lastReliable + 1) {
      drop(p, std::string("a replayed or out-of-order ") + kindName(kindOf(d->message)) + " (sequence " +
                  std::to_string(d->sequence) + ", expected " + std::to_string(p.lastReliable + 1) + ")");
      return;
    }
    // The number is recorded before the rate and handshake checks. Otherwise a message refused by
    // those would leave a gap, and all later reliable messages from this peer would count as out
    // of order.
    p.anyReliable = true;
    p.lastReliable = d->sequence;
  } else {
    // Gaps are fine here, as lost packets are expected: after 5, 9 is taken and a late 7 is then
    // stale.
    if (p.anyUnreliable && d->sequence <= p.lastUnreliable) {
      drop(p, std::string("a stale ") + kindName(kindOf(d->message)) + " (sequence " + std::to_string(d->sequence) + ")");
      return;
    }
    p.anyUnreliable = true;
    p.lastUnreliable = d->sequence;
  }
  // Packets that are oversized, malformed or out of sequence do not reach this line, so they do
  // not keep a silent peer alive. Those over the rate do.
  p.lastHeard = now;
  if (!takeCredit(p, now)) return;
  if (!p.greeted && !std::holds_alternative<Hello>(d->message)) {
    drop(p, std::string("a ") + kindName(kindOf(d->message)) + " before the handshake");
    return;
  }
  handle(p, d->message, now);
  // The peer is erased here and not in refuse, because the handlers still hold a reference to it
  // until they return.
  if (p.closing) {
    link_.close(id);
    peers_.erase(id);
  }
  flushLobbies();
}

bool RoomService::takeCredit(Peer& p, double now) {
  // Credit refills with time up to the burst, and each message costs 1. With a rate of 10 a second
  // and a burst of 20, half a second adds 5, and a long pause still gives no more than 20.
  p.credit = std::min(limits_.messageBurst, p.credit + (now - p.creditAt) * limits_.messagesPerSecond);
  p.creditAt = now;
  if (p.credit >= 1) {
    p.credit -= 1;
    return true;
  }
  ++stats_.refused;
  // One line a second at most: a flood must not flood the log as well.
  if (now - p.lastRateLog >= 1) {
    p.lastRateLog = now;
    log_("refuse " + who(p) + ": over the rate of " + std::to_string(static_cast<int>(limits_.messagesPerSecond)) +
         " messages a second");
  }
  return false;
}

void RoomService::handle(Peer& p, Message& m, double now) {
  std::visit(
      [&](auto& msg) {
        using M = std::decay_t<decltype(msg)>;
        // The branch is picked at compile time from the message type. Ping's is empty because
        // receive has already renewed `lastHeard`. A type without a branch falls to the last one
        // and is dropped, so a new client message needs its own branch here.
        if constexpr (std::is_same_v<M, Hello>) onHello(p, msg);
        else if constexpr (std::is_same_v<M, JoinLobby>) {
          if (p.room) return drop(p, "a lobby join from inside a room");
          if (!p.inLobby) {
            p.inLobby = true;
            // The first join is answered at once, a repeated one is not. Later lists come from
            // flushLobbies.
            send(p, lobbyList(p.appVersion));
          }
        } else if constexpr (std::is_same_v<M, LeaveLobby>) p.inLobby = false;
        else if constexpr (std::is_same_v<M, CreateRoom>) onCreateRoom(p, msg);
        else if constexpr (std::is_same_v<M, JoinRoom>) onJoinRoom(p, msg.name);
        else if constexpr (std::is_same_v<M, RejoinRoom>) onRejoinRoom(p, msg);
        else if constexpr (std::is_same_v<M, LeaveRoom>) onLeaveRoom(p);
        else if constexpr (std::is_same_v<M, SetName>) onSetName(p, msg);
        else if constexpr (std::is_same_v<M, LoadLevel>) onLoadLevel(p, msg);
        else if constexpr (std::is_same_v<M, Create>) onCreate(p, msg);
        else if constexpr (std::is_same_v<M, Destroy>) onDestroy(p, msg);
        else if constexpr (std::is_same_v<M, Call>) onCall(p, msg);
        else if constexpr (std::is_same_v<M, Stream>) onStream(p, msg);
        else if constexpr (std::is_same_v<M, Ping>) {
        } else drop(p, std::string("a ") + kindName(kindOf(Message(msg))) + ", which only the service sends");
      },
      m);
  (void)now;
}

// ---------------------------------------------------------------- handshake and lobby

bool RoomService::checkName(const std::string& what, std::string& name, size_t maxLength, bool cut,
                            std::string& why) const {
  // The limit counts characters, not bytes, so the text must first prove to be UTF-8. With `cut` a
  // long name is shortened in place, and callers go on with the changed `name`.
  size_t n = 0;
  if (!utf8Length(name, n)) {
    why = what + " is not UTF-8 text";
    return false;
  }
  if (hasControlCharacters(name)) {
    why = what + " holds control characters";
    return false;
  }
  if (n > maxLength) {
    if (!cut) {
      why = what + " is longer than " + std::to_string(maxLength) + " characters";
      return false;
    }
    name = utf8Truncate(name, maxLength);
  }
  return true;
}

void RoomService::onHello(Peer& p, Hello& m) {
  // A second handshake is dropped and the connection stays, while the failures below refuse the
  // peer, which closes it.
  if (p.greeted) return drop(p, "a second handshake");
  if (m.protocol != kProtocolVersion)
    return refuse(p, "protocol " + std::to_string(m.protocol) + " is not spoken here (this service speaks " +
                         std::to_string(kProtocolVersion) + ")");
  std::string why;
  // An empty version skips checkName and leaves `why` empty, which selects the other text. The
  // version is not cut when too long, since it is part of the room key and two cut versions could
  // become equal.
  if (m.appVersion.empty() || !checkName("the application version", m.appVersion, 32, false, why))
    return refuse(p, why.empty() ? "no application version" : why);
  if (!checkName("the player name", m.playerName, limits_.maxPlayerName, true, why)) return refuse(p, why);
  p.greeted = true;
  p.appVersion = m.appVersion;
  p.name = m.playerName;
  // Zero is drawn again because Room::inactiveWithToken matches no seat with it, so its holder
  // could not rejoin.
  do p.token = tokens_();
  while (p.token == 0);
  log_("hello " + who(p) + " version " + p.appVersion);
  send(p, Welcome{kProtocolVersion, p.token});
}

LobbyList RoomService::lobbyList(const std::string& appVersion) const {
  LobbyList l;
  // The list must fit in one packet, or no client could read it: rooms past that are left out
  // of it (the count of players in rooms stays whole).
  size_t bytes = 1 + 4 + 2 + 4;
  auto add = [&](const RoomInfo& info) {
    size_t size = 2 + info.name.size() + 4;
    // The count starts at 11 bytes and each room adds 6 plus its name, so a 10-byte name takes 16.
    // A room that does not fit is skipped, but a later one with a shorter name may still go in.
    if (bytes + size > kMaxPacketBytes) return;
    bytes += size;
    l.rooms.push_back(info);
  };
  for (auto& [key, r] : rooms_) {
    if (key.first != appVersion) continue;
    // Players are counted before the listed test, so hidden rooms add to the total without being
    // shown.
    l.playersInRooms += static_cast<uint32_t>(r->activeCount());
    if (r->listed()) add({r->name(), static_cast<uint8_t>(r->members().size()), r->maxPlayers(), r->open(), true});
  }
  if (directory_)
    for (const RemoteRoom& other : directory_->otherRooms(appVersion)) {
      if (rooms_.count({appVersion, other.info.name})) continue;  // a stale copy of one of ours
      l.playersInRooms += other.activePlayers;
      if (other.info.listed) add(other.info);
    }
  return l;
}

// Several changes within one call end up as one list per version, built once and sent to that
// version's peers in the lobby.
void RoomService::flushLobbies() {
  for (auto& [version, dirty] : lobbyDirty_) {
    if (!dirty) continue;
    dirty = false;
    LobbyList l = lobbyList(version);
    for (auto& [id, p] : peers_)
      if (p.inLobby && p.appVersion == version) send(p, l);
  }
}

// ---------------------------------------------------------------- rooms

void RoomService::roomFailed(Peer& p, RoomOp op, uint8_t code, const std::string& text) {
  log_("refuse " + who(p) + ": " + text);
  ++stats_.refused;
  // A failed room request is answered, unlike the messages given to drop, which the sender hears
  // nothing about.
  send(p, RoomFailed{op, code, text});
}

// Without a directory the room is made at once. With one, the request is refused, redirected, or
// left pending until claimAnswered gets the ticket back.
void RoomService::onCreateRoom(Peer& p, CreateRoom& m) {
  if (p.room) return roomFailed(p, RoomOp::Create, NotReady, "already in a room");
  if (p.claim) return roomFailed(p, RoomOp::Create, NotReady, "a room is being made already");
  std::string why;
  if (m.name.empty()) return roomFailed(p, RoomOp::Create, BadName, "a room needs a name");
  if (!checkName("the room name", m.name, limits_.maxRoomName, false, why))
    return roomFailed(p, RoomOp::Create, BadName, why);
  RoomKey key{p.appVersion, m.name};
  if (rooms_.count(key)) return roomFailed(p, RoomOp::Create, NameTaken, "the room '" + m.name + "' exists");
  if (!directory_) return makeRoom(p, m);

  // Several servers: the name is claimed in the directory first, so that of two servers asked
  // for one name at once exactly one makes the room.
  for (auto& [ticket, c] : claims_)
    if (c.appVersion == p.appVersion && c.request.name == m.name)
      return roomFailed(p, RoomOp::Create, NameTaken, "the room '" + m.name + "' is being made");
  if (directory_->otherRoom(p.appVersion, m.name))
    return roomFailed(p, RoomOp::Create, NameTaken, "the room '" + m.name + "' exists");
  // A request marked `here` skips placement, so it cannot be sent on to yet another server.
  if (!m.here) {
    uint32_t players = 0;
    for (auto& [k, r] : rooms_) players += static_cast<uint32_t>(r->activeCount());
    if (auto there = directory_->placeRoom(players, static_cast<uint32_t>(rooms_.size()))) {
      log_("redirect " + who(p) + ": the room '" + m.name + "' goes to " + *there);
      send(p, Redirect{RoomOp::Create, m.name, *there});
      return;
    }
  }
  if (!directory_->reachable())
    return roomFailed(p, RoomOp::Create, NotReady, "the room directory cannot be reached now");
  // A nonzero claim marks the peer as waiting, which keeps it from creating or joining another
  // room meanwhile.
  p.claim = ++nextClaim_;
  claims_[p.claim] = PendingCreate{p.id, p.appVersion, m};
  // A throwaway Room applies the seat cap, so the directory hears the same maximum that makeRoom
  // will set: a request for 0 or 9 is claimed as 4.
  Room sizing(m.name, p.appVersion, m.maxPlayers, m.open, m.listed);
  directory_->claim(p.claim, p.appVersion, {m.name, 1, sizing.maxPlayers(), m.open, m.listed}, 1);
}

void RoomService::claimAnswered(const ClaimAnswer& a) {
  auto it = claims_.find(a.ticket);
  if (it == claims_.end()) return;
  // Moved out first, because the request is still needed after its entry is erased.
  PendingCreate c = std::move(it->second);
  claims_.erase(it);
  auto peer = peers_.find(c.peer);
  // The peer must still wait for this very ticket. A matching id alone would not show that it
  // asked for the room.
  Peer* p = peer != peers_.end() && peer->second.claim == a.ticket ? &peer->second : nullptr;
  if (p) p->claim = 0;
  if (!a.granted) {
    // A refused claim leaves nothing to give back, so a creator who has gone needs no further
    // step.
    if (p)
      roomFailed(*p, RoomOp::Create, a.why == "taken" ? NameTaken : NotReady,
                 a.why == "taken" ? "the room '" + c.request.name + "' exists" : "the room directory: " + a.why);
    return;
  }
  // The creator left (or got into a room some other way) while the name was being claimed.
  if (!p || p->room) {
    // The claim was granted, so the name must be given back or it would stay taken with no room
    // behind it. A rejoin is the way into a room here, as create and join refuse while a claim is
    // pending.
    directory_->roomClosed(c.appVersion, c.request.name);
    return;
  }
  makeRoom(*p, c.request);
  flushLobbies();
}

void RoomService::pollDirectory(double now) {
  if (!directory_) return;
  now_ = now;
  // Answers are handled before the list change, so rooms made from them are already in the lists
  // sent below.
  for (const ClaimAnswer& a : directory_->answers()) claimAnswered(a);
  if (directory_->takeListChanged())
    for (auto& [id, p] : peers_)
      if (p.inLobby) markLobbyDirty(p.appVersion);
  flushLobbies();
}

void RoomService::reportRoom(const Room& r) {
  if (!directory_) return;
  // The seat count includes held seats and the last argument does not: three members with one
  // dropped are reported as 3 and 2.
  directory_->roomChanged(r.appVersion(),
                          {r.name(), static_cast<uint8_t>(r.members().size()), r.maxPlayers(), r.open(), r.listed()},
                          static_cast<uint32_t>(r.activeCount()));
}

// The key must be free, since the assignment below would destroy a room already stored under it.
// The reference is taken before the move and stays valid, because only the pointer moves and not
// the Room.
void RoomService::makeRoom(Peer& p, CreateRoom& m) {
  RoomKey key{p.appVersion, m.name};
  auto r = std::make_unique<Room>(m.name, p.appVersion, m.maxPlayers, m.open, m.listed);
  Room& room = *r;
  rooms_[key] = std::move(r);
  log_("room '" + m.name + "' created by " + who(p) + " (at most " + std::to_string(room.maxPlayers()) + ", " +
       (m.listed ? "listed" : "hidden") + ")");
  enterRoom(p, room, room.addMember(p.id, p.name, p.token));
}

void RoomService::onJoinRoom(Peer& p, const std::string& name) {
  if (p.room) return roomFailed(p, RoomOp::Join, NotReady, "already in a room");
  if (p.claim) return roomFailed(p, RoomOp::Join, NotReady, "a room is being made for this player");
  auto it = rooms_.find({p.appVersion, name});
  // The directory is asked only when the room is not here, so an outdated entry cannot send a
  // client away from a room this service holds.
  if (it == rooms_.end() && directory_)
    if (auto other = directory_->otherRoom(p.appVersion, name)) {
      log_("redirect " + who(p) + ": the room '" + name + "' is on " + other->address);
      send(p, Redirect{RoomOp::Join, name, other->address});
      return;
    }
  if (it == rooms_.end()) return roomFailed(p, RoomOp::Join, Missing, "no room '" + name + "'");
  Room& r = *it->second;
  if (!r.open()) return roomFailed(p, RoomOp::Join, Closed, "the room '" + name + "' is closed");
  if (r.full()) return roomFailed(p, RoomOp::Join, Full, "the room '" + name + "' is full");
  enterRoom(p, r, r.addMember(p.id, p.name, p.token));
}

// Neither the open flag nor the seat count is tested, because a dropped member never gave up the
// seat.
void RoomService::onRejoinRoom(Peer& p, RejoinRoom& m) {
  if (p.room) return roomFailed(p, RoomOp::Rejoin, NotReady, "already in a room");
  auto it = rooms_.find({p.appVersion, m.name});
  Member* mem = it == rooms_.end() ? nullptr : it->second->inactiveWithToken(m.token);
  // A token that holds no seat claims someone else's actor number, or one long gone.
  if (!mem) return roomFailed(p, RoomOp::Rejoin, NoSeat, "no seat to come back to in '" + m.name + "'");
  Room& r = *it->second;
  mem->active = true;
  mem->peer = p.id;
  // The seat takes the token of the new connection. The old token stops working, and the next
  // rejoin must show the one from the latest Welcome.
  mem->token = p.token;
  mem->name = p.name;
  log_("room '" + r.name() + "': actor " + std::to_string(mem->actor) + " is back");
  enterRoom(p, r, mem->actor);
}

// The last step of create, join and rejoin. The member must already be in the room and active, or
// updateMaster would pass over it.
void RoomService::enterRoom(Peer& p, Room& r, uint16_t actor) {
  p.room = &r;
  p.actor = actor;
  if (p.inLobby) p.inLobby = false;
  // Done before RoomJoined is sent, so the newcomer is told the right master. A creator turns it
  // from 0 to 1, and a returning actor with the lowest number takes it back.
  bool masterChanged = r.updateMaster();
  // The late joiner's order: the room, its level (inside RoomJoined), every cached creation in
  // the service's order, then live traffic.
  send(p, RoomJoined{r.name(), actor, r.master(), r.players(), r.level()});
  for (const CachedCreation* c : r.creations()) send(p, Created{c->actor, c->creation});
  Member* m = r.member(actor);
  log_("room '" + r.name() + "': " + who(p) + " entered");
  for (auto& [a, other] : r.members()) {
    if (a == actor || !other.active) continue;
    // `at` throws for an unknown peer, so inactive members, whose peer is 0, must be skipped
    // first.
    Peer& op = peers_.at(other.peer);
    send(op, PlayerEntered{PlayerInfo{actor, m->name, true}});
  }
  // The others have heard of the newcomer by now, so they know the actor that this message names.
  if (masterChanged) announceMaster(r);
  markLobbyDirty(r.appVersion());
  reportRoom(r);
}

void RoomService::announceMaster(Room& r) {
  log_("room '" + r.name() + "': actor " + std::to_string(r.master()) + " is the master client");
  // Excluding peer 0 leaves out no active member, so everyone present is told.
  sendToRoom(r, MasterChanged{r.master()}, 0);
}

void RoomService::onLeaveRoom(Peer& p) {
  if (!p.room) return drop(p, "a leave outside any room");
  Room& r = *p.room;
  uint16_t actor = p.actor;
  // The peer lets go of the room first, because memberGone may destroy it and the pointer would
  // dangle.
  p.room = nullptr;
  p.actor = 0;
  memberGone(r, actor, true, now_);
  send(p, LeftRoom{});
}

// After this call `r` may no longer exist, so callers must not touch it again.
void RoomService::memberGone(Room& r, uint16_t actor, bool leftForGood, double now) {
  Member* m = r.member(actor);
  if (!m) return;
  if (leftForGood) {
    log_("room '" + r.name() + "': actor " + std::to_string(actor) + " left");
    removeForGood(r, actor);
  } else {
    // Marked inactive before the broadcast and the master choice, so nothing is sent to the lost
    // peer and it cannot be picked.
    m->active = false;
    m->peer = 0;
    m->inactiveSince = now;
    log_("room '" + r.name() + "': actor " + std::to_string(actor) + " dropped, seat held " +
         std::to_string(static_cast<int>(limits_.rejoinSeconds)) + " s");
    sendToRoom(r, PlayerActivity{actor, false}, 0);
    if (r.updateMaster()) announceMaster(r);
    markLobbyDirty(r.appVersion());
    reportRoom(r);
  }
  // Has an effect only after a leave for good, since a dropped member still fills a seat.
  closeRoomIfEmpty(r);
}

void RoomService::removeForGood(Room& r, uint16_t actor) {
  // The member goes first, so PlayerLeft is not sent to the leaver and the new master is chosen
  // from those who remain.
  r.removeMember(actor);
  // Receivers destroy the leaver's objects when they hear he left.
  sendToRoom(r, PlayerLeft{actor}, 0);
  if (r.updateMaster()) announceMaster(r);
  markLobbyDirty(r.appVersion());
  // An empty room is not reported, because both callers go on to closeRoomIfEmpty, which tells the
  // directory that it is gone.
  if (!r.empty()) reportRoom(r);
}

void RoomService::closeRoomIfEmpty(Room& r) {
  // A room whose members all dropped still holds their seats until the rejoin window ends.
  if (!r.empty()) return;
  log_("room '" + r.name() + "' closed");
  // Copied because the room, and the string inside it, are gone by the time the lobby is marked.
  std::string version = r.appVersion();
  if (directory_) directory_->roomClosed(version, r.name());
  rooms_.erase({version, r.name()});
  markLobbyDirty(version);
}

void RoomService::onSetName(Peer& p, SetName& m) {
  std::string why;
  if (!checkName("the player name", m.name, limits_.maxPlayerName, true, why)) return drop(p, why);
  p.name = m.name;
  if (p.room) {
    // The name is kept twice: the peer's copy serves logs and later rooms, the member's copy fills
    // the player list sent to those who join.
    if (Member* mem = p.room->member(p.actor)) mem->name = m.name;
    sendToRoom(*p.room, NameChanged{p.actor, m.name}, p.id);
  }
}

void RoomService::onLoadLevel(Peer& p, LoadLevel& m) {
  if (!p.room) return drop(p, "a level load outside any room");
  Room& r = *p.room;
  if (r.master() != p.actor) return drop(p, "a level load from a member who is not the master client");
  std::string why;
  if (m.level.empty() || !checkName("the level name", m.level, 128, false, why))
    return drop(p, why.empty() ? "a level load without a level" : why);
  // This also forgets the old level's creations, so late joiners do not receive them. A call or
  // stream still arriving for a member's old view then finds no owner and is dropped.
  r.setLevel(m.level);
  log_("room '" + r.name() + "': level '" + m.level + "'");
  sendToRoom(r, LevelChanged{m.level}, p.id);
}

// ---------------------------------------------------------------- networked objects

void RoomService::onCreate(Peer& p, Create& m) {
  if (!p.room) return drop(p, "a creation outside any room");
  Room& r = *p.room;
  // An object of the room: its ids below 1000, made by the master client only.
  const bool roomObject = !m.viewIds.empty() && m.viewIds.front() < kViewsPerActor;
  if (roomObject && r.master() != p.actor) return drop(p, "a room object from a member who is not the master client");
  // The first id decides the kind, and the rest must fit it. Actor 2 may use 2001 to 2999, while
  // 2000 fails because its remainder is zero. A creation with 5 and 2001 is dropped even from the
  // master.
  for (uint32_t v : m.viewIds) {
    if (roomObject ? (v == 0 || v >= kViewsPerActor) : !viewInRange(v, p.actor))
      return drop(p, "a creation with view " + std::to_string(v) + ", outside its range " +
                         std::to_string(p.actor * kViewsPerActor + 1) + ".." +
                         std::to_string(p.actor * kViewsPerActor + kViewsPerActor - 1));
    if (r.viewInUse(v)) return drop(p, "a creation with view " + std::to_string(v) + ", which exists");
  }
  // viewInUse knows only cached creations, so an id repeated within one message needs this pass of
  // its own.
  for (size_t i = 0; i < m.viewIds.size(); ++i)
    for (size_t k = i + 1; k < m.viewIds.size(); ++k)
      if (m.viewIds[i] == m.viewIds[k]) return drop(p, "a creation naming one view twice");
  std::string why;
  if (m.templateName.empty() || !checkName("the template name", m.templateName, 128, false, why))
    return drop(p, why.empty() ? "a creation without a template" : why);
  // Nothing is stored or relayed before this point, so a dropped creation leaves no trace in the
  // room.
  r.cacheCreation(roomObject ? 0 : p.actor, m);
  sendToRoom(r, Created{p.actor, m}, p.id);
}

void RoomService::onDestroy(Peer& p, Destroy& m) {
  if (!p.room) return drop(p, "a destruction outside any room");
  Room& r = *p.room;
  auto owner = r.ownerOf(m.viewId);
  // ownerOf names the master for any id below 1000, so view 7 with no creation would pass on the
  // owner test alone. viewInUse closes that gap.
  if (!owner || (m.viewId < kViewsPerActor && !r.viewInUse(m.viewId))) return drop(p, "a destruction of view " + std::to_string(m.viewId) + ", which no creation holds");
  if (*owner != p.actor) return drop(p, "a destruction of view " + std::to_string(m.viewId) + ", which actor " + std::to_string(*owner) + " owns");
  r.dropCreation(m.viewId);
  sendToRoom(r, Destroyed{p.actor, m.viewId}, p.id);
}

void RoomService::onCall(Peer& p, Call& m) {
  if (!p.room) return drop(p, "a remote call outside any room");
  Room& r = *p.room;
  auto policy = policies_.find(m.op);
  if (!policy) return drop(p, "a call of '" + m.op + "', which is no remote call");
  // Views below 1000 pass this test without a creation, as they belong to the scene. An owner-only
  // call on one must therefore come from the master. Calls are relayed and not cached, so a late
  // joiner does not get earlier ones.
  auto owner = r.ownerOf(m.viewId);
  if (!owner) return drop(p, "a call of '" + m.op + "' on view " + std::to_string(m.viewId) + ", which does not exist");
  if (*policy == NetPolicy::Owner && *owner != p.actor)
    return drop(p, "the owner-only call '" + m.op + "' on view " + std::to_string(m.viewId) + " of actor " +
                       std::to_string(*owner));
  if (*policy == NetPolicy::Master && r.master() != p.actor)
    return drop(p, "the master-only call '" + m.op + "' from a member who is not the master client");
  ++stats_.relayed;
  sendToRoom(r, Called{p.actor, m}, p.id);
}

void RoomService::onStream(Peer& p, Stream& m) {
  if (!p.room) return drop(p, "a stream outside any room");
  Room& r = *p.room;
  auto owner = r.ownerOf(m.viewId);
  if (!owner) return drop(p, "a stream of view " + std::to_string(m.viewId) + ", which does not exist");
  if (*owner != p.actor)
    return drop(p, "a stream of view " + std::to_string(m.viewId) + ", which actor " + std::to_string(*owner) + " owns");
  // This number counts per view, apart from the packet sequence that receive checks per
  // connection. A stale stream is not counted as refused.
  if (!r.acceptStreamSequence(m.viewId, m.seq)) return;  // stale: a newer one went out already
  ++stats_.relayed;
  sendToRoom(r, Streamed{p.actor, m}, p.id);
}

// ---------------------------------------------------------------- sending

void RoomService::send(Peer& p, const Message& m) {
  bool reliable = isReliable(m);
  // Each kind has its own counter, so a lost unreliable packet leaves no gap in the reliable
  // numbering.
  uint32_t seq = reliable ? ++p.sentReliable : ++p.sentUnreliable;
  link_.send(p.id, encode(m, seq), reliable);
}

// The message is encoded anew for each member, because the sequence number inside belongs to that
// connection.
void RoomService::sendToRoom(Room& r, const Message& m, PeerId except) {
  for (auto& [a, mem] : r.members()) {
    if (!mem.active || mem.peer == except) continue;
    auto it = peers_.find(mem.peer);
    if (it != peers_.end()) send(it->second, m);
  }
}

void RoomService::refuse(Peer& p, const std::string& why) {
  log_("refuse " + who(p) + ": " + why);
  ++stats_.refused;
  send(p, Refused{why});
  // Only marks the peer. The link is closed once the handler has returned, after the reason has
  // been sent.
  p.closing = true;
}

// The connection stays open and the sender is told nothing, so the log and the counter are the
// only signs of a dropped message.
void RoomService::drop(Peer& p, const std::string& what) {
  ++stats_.refused;
  log_("drop from " + who(p) + ": " + what);
}

}  // namespace outpost::net
