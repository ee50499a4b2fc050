// The wire format and the room service under arbitrary packets. The input is split at 0xFF 0xFE
// into packets. Each must decode, or be refused with a reason; a decoded message encodes back
// to the same bytes. Then two greeted peers in one room get the packets (alternately), so that
// what decodes also meets every rule of the service; nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/RoomService.h"

using namespace outpost::net;

namespace {
struct NullLink : ServiceLink {
  void send(PeerId, const Bytes& b, bool) override {
    if (!decode(b)) std::abort();  // the service never sends what it would refuse
  }
  void close(PeerId) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Bytes> packets(1);
  for (size_t i = 0; i < size; ++i) {
    if (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFE) {
      packets.emplace_back();
      ++i;
    } else {
      packets.back().push_back(data[i]);
    }
  }
  for (const Bytes& p : packets) {
    std::string error;
    auto d = decode(p, &error);
    if (!d) {
      if (error.empty()) std::abort();
      continue;
    }
    if (encode(d->message, d->sequence) != p) std::abort();
  }

  NullLink link;
  OperationPolicies policies;
  policies.add("Any", outpost::NetPolicy::AnyMember);
  policies.add("Mine", outpost::NetPolicy::Owner);
  RoomService service(link, policies, [](const std::string&) {}, ServiceLimits{}, 1);
  double now = 0;
  uint32_t seq[3] = {0, 0, 0};
  auto put = [&](PeerId peer, const Message& m) {
    Bytes b = encode(m, ++seq[peer]);
    service.receive(peer, b.data(), b.size(), now);
  };
  for (PeerId peer : {1u, 2u}) {
    service.peerConnected(peer, now);
    put(peer, Hello{kProtocolVersion, "1", "p"});
  }
  put(1, CreateRoom{"R", 4, true, true});
  put(2, JoinRoom{"R"});
  put(1, Create{{1001}, "Box", {}, {0, 0, 0, 1}, 0});
  PeerId next = 1;
  for (const Bytes& p : packets) {
    now += 0.01;
    service.receive(next, p.data(), p.size(), now);
    service.tick(now);
    next = next == 1 ? 2 : 1;
  }
  return 0;
}
