/*
 * Turns messages into packets and back, and supplies the text checks that go with them. A packet
 * is one kind byte, a four-byte sequence number and then the body, with numbers stored low byte
 * first. Each message type lists its fields once in an io template, which encode runs with a
 * Writer and decode with a Reader, so both directions follow the same order. Malformed input
 * raises a WireFault inside the Reader, and decode turns it into an empty result. The UTF-8
 * helpers stand apart and work on plain strings.
 */
#include "net/Wire.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace outpost::net {

namespace {

// Decode catches this and reports its text. Encode does not, so a message that breaks a limit
// throws out of encode to its caller.
struct WireFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Takes its fields by non-const reference, though it changes none, because the io templates are
// shared with Reader, which has to assign to them.
class Writer {
 public:
  Bytes out;
  void raw(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  template <class U>
  void le(U v) {
    // Shifting the value out byte by byte gives the same packet on any host byte order: 0x1234 as
    // a uint16_t becomes 34 12.
    for (size_t i = 0; i < sizeof(U); ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
  }
  void operator()(uint8_t& v) { le(v); }
  void operator()(uint16_t& v) { le(v); }
  void operator()(uint32_t& v) { le(v); }
  void operator()(uint64_t& v) { le(v); }
  void operator()(int32_t& v) { le(static_cast<uint32_t>(v)); }
  void operator()(bool& v) { le(static_cast<uint8_t>(v ? 1 : 0)); }
  void operator()(float& v) {
    uint32_t u;
    // Copies the bit pattern instead of converting the number, so 1.0f goes out as 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    le(u);
  }
  void operator()(std::string& s) {
    // The limit counts bytes, not code points, and is checked before the length is narrowed to 16
    // bits.
    if (s.size() > kMaxStringBytes) throw WireFault("string longer than " + std::to_string(kMaxStringBytes));
    le(static_cast<uint16_t>(s.size()));
    raw(s.data(), s.size());
  }
  void operator()(Vec3& v) { (*this)(v.x), (*this)(v.y), (*this)(v.z); }
  void operator()(Quat& q) { (*this)(q.x), (*this)(q.y), (*this)(q.z), (*this)(q.w); }
  template <class E>
  void operator()(std::vector<E>& v) {
    // The count travels in 16 bits; without this check a list of 65536 elements would be announced
    // as empty.
    if (v.size() > 0xFFFF) throw WireFault("list too long");
    le(static_cast<uint16_t>(v.size()));
    for (auto& e : v) (*this)(e);
  }
  void operator()(Value& v) {
    // The tag is the position of the held alternative in Value, so the order of the alternatives
    // is part of the format and must agree with the cases in Reader.
    uint8_t tag = static_cast<uint8_t>(v.index());
    le(tag);
    std::visit([this](auto& x) { (*this)(x); }, v);
  }
  template <class T>
    requires requires(T& t, Writer& w) { io(w, t); }
  // Serves every type that has an io template. Those are defined further down and are found
  // through the Writer argument when this is instantiated, so a new message needs no overload
  // here.
  void operator()(T& t) { io(*this, t); }
  void operator()(RoomOp& op) { le(static_cast<uint8_t>(op)); }
};

class Reader {
 public:
  Reader(const uint8_t* d, size_t n) : p_(d), end_(d + n) {}
  size_t left() const { return static_cast<size_t>(end_ - p_); }
  void need(size_t n, const char* what) {
    // Compares sizes before any byte is touched, so the read position cannot pass the end of the
    // packet.
    if (left() < n) throw WireFault(std::string("truncated ") + what);
  }
  template <class U>
  U le(const char* what) {
    need(sizeof(U), what);
    uint64_t v = 0;
    // Each byte is widened to 64 bits before the shift; as a plain int, the upper bytes of a u64
    // would be shifted beyond the type's width.
    for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
    p_ += sizeof(U);
    return static_cast<U>(v);
  }
  void operator()(uint8_t& v) { v = le<uint8_t>("byte"); }
  void operator()(uint16_t& v) { v = le<uint16_t>("u16"); }
  void operator()(uint32_t& v) { v = le<uint32_t>("u32"); }
  void operator()(uint64_t& v) { v = le<uint64_t>("u64"); }
  void operator()(int32_t& v) { v = static_cast<int32_t>(le<uint32_t>("int")); }
  void operator()(bool& v) {
    uint8_t b = le<uint8_t>("bool");
    if (b > 1) throw WireFault("bool other than 0 or 1");
    v = b == 1;
  }
  void operator()(float& v) {
    uint32_t u = le<uint32_t>("float");
    std::memcpy(&v, &u, 4);
    // A NaN or an infinity would spread through every transform it reaches.
    if (!std::isfinite(v)) throw WireFault("non-finite float");
  }
  void operator()(std::string& s) {
    uint16_t n = le<uint16_t>("string length");
    if (n > kMaxStringBytes) throw WireFault("string longer than " + std::to_string(kMaxStringBytes));
    need(n, "string");
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
  }
  void operator()(Vec3& v) { (*this)(v.x), (*this)(v.y), (*this)(v.z); }
  void operator()(Quat& q) { (*this)(q.x), (*this)(q.y), (*this)(q.z), (*this)(q.w); }
  template <class E>
  void operator()(std::vector<E>& v) {
    uint16_t n = le<uint16_t>("list length");
    // Every element takes at least one byte: a count beyond what is left is a lie.
    if (n > left()) throw WireFault("list longer than the packet");
    v.clear();
    // The count is already bounded by the bytes left, so a short packet cannot demand room for
    // 65535 elements.
    v.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
      E e{};
      (*this)(e);
      v.push_back(std::move(e));
    }
  }
  void operator()(Value& v) {
    uint8_t tag = le<uint8_t>("value tag");
    // Each case reads the payload that its tag promises: tag 4, for instance, is followed by
    // twelve bytes, three floats.
    switch (tag) {
      case 0: { int32_t x; (*this)(x); v = x; break; }
      case 1: { float x; (*this)(x); v = x; break; }
      case 2: { bool x; (*this)(x); v = x; break; }
      case 3: { std::string x; (*this)(x); v = std::move(x); break; }
      case 4: { Vec3 x; (*this)(x); v = x; break; }
      default: throw WireFault("unknown value tag " + std::to_string(tag));
    }
  }
  template <class T>
    requires requires(T& t, Reader& r) { io(r, t); }
  void operator()(T& t) { io(*this, t); }
  void operator()(RoomOp& op) {
    uint8_t b = le<uint8_t>("room operation");
    // Checked before the cast, so no RoomOp outside 1 to 3 leaves the Reader.
    if (b < 1 || b > 3) throw WireFault("unknown room operation");
    op = static_cast<RoomOp>(b);
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// The fields of each message in wire order.
template <class S> void io(S& s, PlayerInfo& m) { s(m.actor), s(m.name), s(m.active); }
template <class S> void io(S& s, RoomInfo& m) { s(m.name), s(m.players), s(m.maxPlayers), s(m.open), s(m.listed); }
template <class S> void io(S& s, Hello& m) { s(m.protocol), s(m.appVersion), s(m.playerName); }
// With no fields the whole packet is the five header bytes; decode refuses anything after them.
template <class S> void io(S&, JoinLobby&) {}
template <class S> void io(S&, LeaveLobby&) {}
template <class S> void io(S& s, CreateRoom& m) { s(m.name), s(m.maxPlayers), s(m.listed), s(m.open), s(m.here); }
template <class S> void io(S& s, JoinRoom& m) { s(m.name); }
template <class S> void io(S& s, RejoinRoom& m) { s(m.name), s(m.token); }
template <class S> void io(S&, LeaveRoom&) {}
template <class S> void io(S& s, SetName& m) { s(m.name); }
template <class S> void io(S& s, LoadLevel& m) { s(m.level); }
template <class S> void io(S& s, Create& m) {
  s(m.viewIds);
  // Runs in both directions: encode throws on such a creation too, and decode stops before reading
  // the remaining fields.
  if (m.viewIds.empty() || m.viewIds.size() > kMaxViewsPerCreation) throw WireFault("creation with 0 or too many views");
  s(m.templateName), s(m.position), s(m.rotation), s(m.group);
}
template <class S> void io(S& s, Destroy& m) { s(m.viewId); }
template <class S> void io(S& s, Call& m) { s(m.viewId), s(m.op), s(m.args); }
template <class S> void io(S& s, Stream& m) { s(m.viewId), s(m.seq), s(m.values); }
template <class S> void io(S&, Ping&) {}
template <class S> void io(S& s, Welcome& m) { s(m.protocol), s(m.token); }
template <class S> void io(S& s, Refused& m) { s(m.reason); }
template <class S> void io(S& s, LobbyList& m) { s(m.rooms), s(m.playersInRooms); }
template <class S> void io(S& s, RoomJoined& m) { s(m.room), s(m.actor), s(m.master), s(m.players), s(m.level); }
template <class S> void io(S& s, RoomFailed& m) { s(m.op), s(m.code), s(m.text); }
template <class S> void io(S& s, PlayerEntered& m) { s(m.player); }
template <class S> void io(S& s, PlayerLeft& m) { s(m.actor); }
template <class S> void io(S& s, PlayerActivity& m) { s(m.actor), s(m.active); }
template <class S> void io(S& s, NameChanged& m) { s(m.actor), s(m.name); }
template <class S> void io(S& s, MasterChanged& m) { s(m.actor); }
template <class S> void io(S& s, LevelChanged& m) { s(m.level); }
template <class S> void io(S&, LeftRoom&) {}
template <class S> void io(S& s, Created& m) { s(m.actor), s(m.creation); }
template <class S> void io(S& s, Destroyed& m) { s(m.actor), s(m.viewId); }
template <class S> void io(S& s, Called& m) { s(m.actor), s(m.call); }
template <class S> void io(S& s, Streamed& m) { s(m.actor), s(m.stream); }
template <class S> void io(S& s, Redirect& m) { s(m.op), s(m.room), s(m.address); }

// Maps the run-time index to a compile-time type by trying the alternatives in turn: index 2
// passes over I = 0 and 1 and decodes at I = 2. An index past the last alternative would leave
// `out` unchanged, which is why decode checks the kind first.
template <size_t I = 0>
void decodeBody(size_t index, Reader& r, Message& out) {
  if constexpr (I < std::variant_size_v<Message>) {
    if (index == I) {
      std::variant_alternative_t<I, Message> m{};
      r(m);
      out = std::move(m);
      return;
    }
    decodeBody<I + 1>(index, r, out);
  }
}

// Must follow the order of the alternatives in Message. The assertion below compares only the
// counts, so two swapped names would go unnoticed by it.
constexpr const char* kNames[] = {"Hello", "JoinLobby", "LeaveLobby", "CreateRoom", "JoinRoom", "RejoinRoom",
                                  "LeaveRoom", "SetName", "LoadLevel", "Create", "Destroy", "Call", "Stream",
                                  "Ping", "Welcome", "Refused", "LobbyList", "RoomJoined", "RoomFailed",
                                  "PlayerEntered", "PlayerLeft", "PlayerActivity", "NameChanged",
                                  "MasterChanged", "LevelChanged", "LeftRoom", "Created", "Destroyed",
                                  "Called", "Streamed", "Redirect"};
static_assert(std::size(kNames) == std::variant_size_v<Message>);

}  // namespace

// Kinds start at 1, leaving 0 invalid. Reordering the alternatives of Message renumbers the kinds
// on the wire.
uint8_t kindOf(const Message& m) { return static_cast<uint8_t>(m.index() + 1); }

const char* kindName(uint8_t kind) {
  if (kind == 0 || kind > std::size(kNames)) return "unknown";
  return kNames[kind - 1];
}

bool isReliable(const Message& m) {
  return !std::holds_alternative<Stream>(m) && !std::holds_alternative<Streamed>(m) && !std::holds_alternative<Ping>(m);
}

Bytes encode(const Message& m, uint32_t sequence) {
  Writer w;
  w.le(kindOf(m));
  w.le(sequence);
  // The Writer needs mutable fields, and the caller's message is const.
  Message copy = m;
  std::visit([&w](auto& body) { w(body); }, copy);
  return std::move(w.out);
}

// Returns nothing on a malformed packet and, if `error` is given, puts the reason there; on
// success `error` is left as it was.
std::optional<Decoded> decode(const uint8_t* data, size_t size, std::string* error) {
  try {
    if (size > kMaxPacketBytes) throw WireFault("packet larger than " + std::to_string(kMaxPacketBytes) + " bytes");
    Reader r(data, size);
    uint8_t kind = r.le<uint8_t>("kind");
    if (kind == 0 || kind > std::variant_size_v<Message>) throw WireFault("unknown kind " + std::to_string(kind));
    Decoded d;
    d.sequence = r.le<uint32_t>("sequence");
    decodeBody(kind - 1, r, d.message);
    // A body must use up the packet exactly, so a sender whose message has extra fields is refused
    // rather than half understood.
    if (r.left() != 0) throw WireFault(std::to_string(r.left()) + " bytes after the " + kindName(kind) + " message");
    return d;
  } catch (const WireFault& f) {
    if (error) *error = f.what();
    return std::nullopt;
  }
}

// Returns false at the first malformed sequence, with `codePoints` then holding only the count up
// to it. An empty string is valid and has length 0.
bool utf8Length(const std::string& s, size_t& codePoints) {
  codePoints = 0;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) return false;
      // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
      // 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // `kMin` is indexed by sequence length: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach, and is refused.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    ++codePoints;
    i += n;
  }
  return true;
}

bool hasControlCharacters(const std::string& s) {
  // The bytes of multi-byte UTF-8 characters are 0x80 or higher and so never match; read as signed
  // char they could be negative and pass for controls.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string utf8Truncate(const std::string& s, size_t maxCodePoints) {
  size_t count = 0, i = 0;
  while (i < s.size() && count < maxCodePoints) {
    auto c = static_cast<unsigned char>(s[i]);
    // Does not validate: a byte that cannot start a sequence counts as one character, so the loop
    // still advances.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // Moves by whole sequences, so valid text is not cut inside a character; the minimum stops a
    // truncated last sequence from running past the end.
    i = std::min(s.size(), i + n);
    ++count;
  }
  return s.substr(0, i);
}

}  // namespace outpost::net
