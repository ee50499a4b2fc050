#pragma once
// The wire format of the room service: binary, little-endian. Every message is
//   u8 kind, u32 sequence, body
// The body's fields follow in the order of the message's `io` function below; docs/NETWORK.md
// spells the format out. Decoding checks every length against what is left, refuses values
// out of their range (a non-finite float, a bool other than 0 or 1, an unknown kind, trailing
// bytes) and refuses the whole message on the first fault: nothing half-decoded ever leaves it.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/Math.h"

namespace outpost::net {

using Bytes = std::vector<uint8_t>;

// Bumped whenever a message changes shape; the handshake refuses any other.
// 2: CreateRoom carries `here`; the service may answer a create or a join with Redirect.
constexpr uint16_t kProtocolVersion = 2;
// The largest packet the service takes (and the largest the client sends).
constexpr size_t kMaxPacketBytes = 16 * 1024;
constexpr size_t kMaxStringBytes = 4096;
constexpr size_t kMaxViewsPerCreation = 16;

// An argument of a remote call or a value of a state stream.
using Value = std::variant<int32_t, float, bool, std::string, Vec3>;

struct PlayerInfo {
  uint16_t actor = 0;
  std::string name;
  bool active = true;
};
struct RoomInfo {
  std::string name;
  uint8_t players = 0;
  uint8_t maxPlayers = 0;
  bool open = true;
  bool listed = true;
};

// ---- client to service
struct Hello { uint16_t protocol = kProtocolVersion; std::string appVersion; std::string playerName; };
struct JoinLobby {};
struct LeaveLobby {};
// `here`: on this server, whatever the room directory would choose (several servers only).
struct CreateRoom { std::string name; uint8_t maxPlayers = 4; bool listed = true; bool open = true; bool here = false; };
struct JoinRoom { std::string name; };
struct RejoinRoom { std::string name; uint64_t token = 0; };
struct LeaveRoom {};
struct SetName { std::string name; };
struct LoadLevel { std::string level; };
struct Create {
  std::vector<uint32_t> viewIds;  // one per NetworkView of the created hierarchy, depth first
  std::string templateName;
  Vec3 position;
  Quat rotation;
  uint8_t group = 0;
};
struct Destroy { uint32_t viewId = 0; };
struct Call { uint32_t viewId = 0; std::string op; std::vector<Value> args; };
struct Stream { uint32_t viewId = 0; uint32_t seq = 0; std::vector<Value> values; };
struct Ping {};

// ---- service to client
struct Welcome { uint16_t protocol = kProtocolVersion; uint64_t token = 0; };
struct Refused { std::string reason; };
struct LobbyList { std::vector<RoomInfo> rooms; uint32_t playersInRooms = 0; };
struct RoomJoined {
  std::string room;
  uint16_t actor = 0;
  uint16_t master = 0;
  std::vector<PlayerInfo> players;
  std::string level;
};
enum class RoomOp : uint8_t { Create = 1, Join = 2, Rejoin = 3 };
struct RoomFailed { RoomOp op = RoomOp::Join; uint8_t code = 0; std::string text; };
struct PlayerEntered { PlayerInfo player; };
struct PlayerLeft { uint16_t actor = 0; };
struct PlayerActivity { uint16_t actor = 0; bool active = true; };
struct NameChanged { uint16_t actor = 0; std::string name; };
struct MasterChanged { uint16_t actor = 0; };
struct LevelChanged { std::string level; };
struct LeftRoom {};
// Relayed traffic carries the sender's actor number, stamped by the service.
struct Created { uint16_t actor = 0; Create creation; };
struct Destroyed { uint16_t actor = 0; uint32_t viewId = 0; };
struct Called { uint16_t actor = 0; Call call; };
struct Streamed { uint16_t actor = 0; Stream stream; };
// With several servers behind one lobby: the room asked for is (or is to be made) on the server
// at `address` (host:port). The client connects there and asks again, with its name and version.
struct Redirect { RoomOp op = RoomOp::Join; std::string room; std::string address; };

// The variant's order gives each message its kind byte: index + 1. Append only.
using Message = std::variant<Hello, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, RejoinRoom, LeaveRoom, SetName,
                             LoadLevel, Create, Destroy, Call, Stream, Ping, Welcome, Refused, LobbyList, RoomJoined,
                             RoomFailed, PlayerEntered, PlayerLeft, PlayerActivity, NameChanged, MasterChanged,
                             LevelChanged, LeftRoom, Created, Destroyed, Called, Streamed, Redirect>;

uint8_t kindOf(const Message& m);
const char* kindName(uint8_t kind);
// Streams and pings travel unreliable (and are dropped when stale); everything else is
// reliable and ordered per sender.
bool isReliable(const Message& m);

Bytes encode(const Message& m, uint32_t sequence);

struct Decoded {
  Message message;
  uint32_t sequence = 0;
};
// The message, or nothing with `error` saying where the first fault lies.
std::optional<Decoded> decode(const uint8_t* data, size_t size, std::string* error = nullptr);
inline std::optional<Decoded> decode(const Bytes& b, std::string* error = nullptr) {
  return decode(b.data(), b.size(), error);
}

// UTF-8 well-formed, counted in code points. False for a malformed sequence.
bool utf8Length(const std::string& s, size_t& codePoints);
// No code point below U+0020, nor U+007F.
bool hasControlCharacters(const std::string& s);
// At most `maxCodePoints`, cut on a code point boundary.
std::string utf8Truncate(const std::string& s, size_t maxCodePoints);

}  // namespace outpost::net
