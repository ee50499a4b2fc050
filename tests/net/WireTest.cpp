// The wire format: every message survives a round trip; every prefix of a message, trailing
// bytes and out-of-range values are refused as a whole.
#include <gtest/gtest.h>

#include <cstring>

#include "net/Wire.h"

namespace outpost::net {
namespace {

// Sets the message encoder and decoder against each other and against damaged bytes. samples()
// supplies the messages that the first test encodes, decodes, encodes again, cuts short and
// lengthens. The range test mostly patches valid packets at fixed offsets, so a change of the wire
// layout must be carried into those offsets. The text test calls the UTF-8 helpers directly.
std::vector<Message> samples() {
  Create c{{2001, 2002}, "Box", {1, 2, 3}, {0, 0, 0, 1}, 0};
  Call call{2001, "Any", {Value(int32_t{-7}), Value(1.5f), Value(true), Value(std::string("héllo")), Value(Vec3{1, 2, 3})}};
  Stream st{2001, 9, {Value(int32_t{4})}};
  return {Hello{kProtocolVersion, "1", "Guest_12"}, JoinLobby{}, LeaveLobby{}, CreateRoom{"R", 4, false, true, true},
          JoinRoom{"R"}, RejoinRoom{"R", 0x1122334455667788ull}, LeaveRoom{}, SetName{"Admin"},
          LoadLevel{"MultiPlayers"}, c, Destroy{2001}, call, st, Ping{}, Welcome{kProtocolVersion, 42},
          Refused{"why"}, LobbyList{{{"A", 3, 4, true, true}, {"B", 4, 4, false, true}}, 7},
          RoomJoined{"A", 2, 1, {{1, "x", true}, {2, "y", false}}, "MultiPlayers"},
          RoomFailed{RoomOp::Create, 2, "taken"}, PlayerEntered{{3, "z", true}}, PlayerLeft{3},
          PlayerActivity{3, false}, NameChanged{3, "n"}, MasterChanged{2}, LevelChanged{"L"}, LeftRoom{},
          Created{2, c}, Destroyed{2, 2001}, Called{2, call}, Streamed{2, st},
          Redirect{RoomOp::Create, "R", "127.0.0.2:7350"}};
}

TEST(Wire, EveryMessageRoundTripsAndEveryPrefixIsRefused) {
  auto all = samples();
  // A kind added to Message fails here until samples() gains an entry for it.
  ASSERT_EQ(all.size(), std::variant_size_v<Message>);  // one sample of each kind
  for (const Message& m : all) {
    Bytes b = encode(m, 77);
    auto d = decode(b);
    ASSERT_TRUE(d) << kindName(kindOf(m));
    EXPECT_EQ(d->sequence, 77u);
    // Comparing the second encoding with the first spares the message types an equality operator.
    EXPECT_EQ(encode(d->message, 77), b) << kindName(kindOf(m));
    for (size_t n = 0; n < b.size(); ++n) {
      std::string error;
      EXPECT_FALSE(decode(b.data(), n, &error)) << kindName(kindOf(m)) << " cut at " << n;
      EXPECT_FALSE(error.empty());
    }
    Bytes longer = b;
    longer.push_back(0);
    EXPECT_FALSE(decode(longer)) << kindName(kindOf(m)) << " with a byte after it";
  }
}

TEST(Wire, ValuesOutOfTheirRangeAreRefused) {
  Bytes call = encode(Call{5, "Any", {Value(true)}}, 1);
  // With the three-letter name the tag falls on byte 16 and the bool on byte 17.
  struct Case { const char* label; size_t offset; uint8_t byte; };
  // kind(1) seq(4) view(4) op len(2) "Any"(3) count(2) tag(1) bool(1)
  const size_t tag = 1 + 4 + 4 + 2 + 3 + 2, boolean = tag + 1;
  for (const Case& c : {Case{"bool 2", boolean, 2}, Case{"unknown value tag", tag, 9}, Case{"kind 0", 0, 0},
                        Case{"unknown kind", 0, 200}}) {
    Bytes b = call;
    b[c.offset] = c.byte;
    EXPECT_FALSE(decode(b)) << c.label;
  }
  Bytes nan = encode(Stream{5, 1, {Value(1.0f)}}, 1);
  uint32_t q = 0x7FC00000;  // a quiet NaN
  // The value is the last thing in the packet. The copy uses the host's byte order, so it spells a
  // NaN only where that matches the wire's.
  std::memcpy(&nan[nan.size() - 4], &q, 4);
  EXPECT_FALSE(decode(nan));
  // A list count that promises more elements than bytes left.
  Bytes lying = encode(LobbyList{{}, 0}, 1);
  // The count follows kind and sequence, 1 + 4 bytes, and becomes 65535 with no elements behind
  // it.
  lying[5] = 0xFF, lying[6] = 0xFF;
  EXPECT_FALSE(decode(lying));
  // A creation of no view, and one past the view limit.
  EXPECT_THROW(encode(Create{{}, "Box", {}, {}, 0}, 1), std::runtime_error);
  Bytes none = encode(Create{{1001}, "Box", {}, {}, 0}, 1);
  // encode throws on an empty view list, so the packet is made by hand: the count drops from 1 to
  // 0, and bytes 7 to 10, the id 1001, go with it.
  none[5] = 0;
  none.erase(none.begin() + 7, none.begin() + 11);
  EXPECT_FALSE(decode(none));
  Bytes huge(kMaxPacketBytes + 1, 0);
  huge[0] = kindOf(Ping{});
  EXPECT_FALSE(decode(huge));
}

TEST(Wire, TextRules) {
  size_t n = 0;
  EXPECT_TRUE(utf8Length("Ивановß", n));
  EXPECT_EQ(n, 7u);
  // In order: an overlong NUL, a surrogate, a value above U+10FFFF, a sequence cut short, a lone
  // continuation byte.
  for (std::string bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"}) EXPECT_FALSE(utf8Length(bad, n)) << bad;
  EXPECT_TRUE(hasControlCharacters("a\tb"));
  EXPECT_TRUE(hasControlCharacters("a\x7f"));
  EXPECT_FALSE(hasControlCharacters("Guest_1"));
  // The limit counts characters: two of these letters take four bytes.
  EXPECT_EQ(utf8Truncate("ЖЖЖЖ", 2), "ЖЖ");
}

}  // namespace
}  // namespace outpost::net
