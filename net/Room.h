#pragma once
// One room of the service: its members with their actor numbers, the master client, the
// level, and the creations cached for late joiners. No socket, no peer bookkeeping: the
// RoomService feeds it. Actor numbers start at 1 and are never reused within a room.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Wire.h"

namespace outpost::net {

using PeerId = uint32_t;

struct Member {
  uint16_t actor = 0;
  std::string name;
  PeerId peer = 0;          // 0 while inactive (dropped, may rejoin)
  bool active = true;
  double inactiveSince = 0;
  uint64_t token = 0;       // the session token a rejoin must show
};

struct CachedCreation {
  uint16_t actor = 0;  // 0 for an object of the room, which no member's leaving takes away
  Create creation;
};

// The view-id range of an actor: actor × 1000 + n, n from 1 to 999. Ids below 1000 belong to
// the scene (owned by the master client).
constexpr uint32_t kViewsPerActor = 1000;
inline uint16_t actorOfView(uint32_t viewId) { return static_cast<uint16_t>(viewId / kViewsPerActor); }
inline bool viewInRange(uint32_t viewId, uint16_t actor) {
  return actorOfView(viewId) == actor && viewId % kViewsPerActor != 0;
}

class Room {
 public:
  static constexpr uint8_t kHardCap = 4;

  Room(std::string name, std::string appVersion, uint8_t maxPlayers, bool open, bool listed);

  const std::string& name() const { return name_; }
  const std::string& appVersion() const { return appVersion_; }
  uint8_t maxPlayers() const { return maxPlayers_; }
  bool open() const { return open_; }
  bool listed() const { return listed_; }
  const std::string& level() const { return level_; }
  uint16_t master() const { return master_; }

  // Inactive members keep their seat: a room whose seats are all held is full.
  bool full() const { return members_.size() >= maxPlayers_; }
  bool empty() const { return members_.empty(); }
  size_t activeCount() const;
  std::vector<PlayerInfo> players() const;
  const std::map<uint16_t, Member>& members() const { return members_; }

  uint16_t addMember(PeerId peer, const std::string& name, uint64_t token);
  Member* member(uint16_t actor);
  Member* memberOfPeer(PeerId peer);
  Member* inactiveWithToken(uint64_t token);
  // Drops the member and his cached creations; returns the view ids of those creations' roots.
  std::vector<uint32_t> removeMember(uint16_t actor);
  // Recomputes the master (the active member with the lowest actor number); true on a change.
  bool updateMaster();

  // A level change starts a fresh level: the creations of the old one are forgotten.
  void setLevel(const std::string& level);

  // The actor who owns the view, nothing for a view that does not exist.
  std::optional<uint16_t> ownerOf(uint32_t viewId) const;
  bool viewInUse(uint32_t viewId) const { return viewToCreation_.count(viewId) > 0; }
  void cacheCreation(uint16_t actor, const Create& c);
  // Drops the creation holding that view; false when there is none.
  bool dropCreation(uint32_t viewId);
  // Every cached creation in the order the service took them.
  std::vector<const CachedCreation*> creations() const;
  // Streams are sequenced per view: false for a packet no newer than the last one taken.
  bool acceptStreamSequence(uint32_t viewId, uint32_t seq);

 private:
  std::string name_, appVersion_;
  uint8_t maxPlayers_;
  bool open_, listed_;
  std::string level_;
  uint16_t nextActor_ = 1;
  uint16_t master_ = 0;
  std::map<uint16_t, Member> members_;
  uint64_t nextSerial_ = 1;
  std::map<uint64_t, CachedCreation> creations_;  // serial → creation, in service order
  std::map<uint32_t, uint64_t> viewToCreation_;
  std::map<uint32_t, uint32_t> streamSeq_;
};

}  // namespace outpost::net
