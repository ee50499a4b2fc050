#pragma once
// What a RoomService needs of a room directory shared by several servers behind one lobby
// (outpost-server --directory): it reports its own rooms, claims a room name before it makes
// the room, and reads the other servers' rooms to list them and to send a client on to the
// server that holds the room it asks for. The directory's I/O never runs inside these calls:
// they queue or read a local copy, and a claim is answered later through `answers`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Wire.h"

namespace outpost::net {

// A room of another server, as the directory last heard of it.
struct RemoteRoom {
  RoomInfo info;
  uint32_t activePlayers = 0;
  std::string address;  // host:port of its server
};

struct ClaimAnswer {
  uint64_t ticket = 0;
  bool granted = false;
  std::string why;  // when refused: "taken" or what went wrong
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;

  // False while the directory cannot be reached: no name can be claimed then.
  virtual bool reachable() const = 0;
  // Asks for the name; the answer comes with `ticket` from `answers`.
  virtual void claim(uint64_t ticket, const std::string& appVersion, const RoomInfo& room, uint32_t activePlayers) = 0;
  // This server's room changed (players, open, listed), or is gone (its claim too).
  virtual void roomChanged(const std::string& appVersion, const RoomInfo& room, uint32_t activePlayers) = 0;
  virtual void roomClosed(const std::string& appVersion, const std::string& name) = 0;
  // The claims answered since the last call.
  virtual std::vector<ClaimAnswer> answers() = 0;

  // The other servers' rooms of that application version.
  virtual std::vector<RemoteRoom> otherRooms(const std::string& appVersion) const = 0;
  virtual std::optional<RemoteRoom> otherRoom(const std::string& appVersion, const std::string& name) const = 0;
  // Where a new room should go: the address of the server with the fewest players (then the
  // fewest rooms), or nothing when that is this one (which has `ownPlayers`, `ownRooms`).
  virtual std::optional<std::string> placeRoom(uint32_t ownPlayers, uint32_t ownRooms) const = 0;
  // True once per change of what otherRooms would answer, so lobbies are told again.
  virtual bool takeListChanged() = 0;
};

}  // namespace outpost::net
