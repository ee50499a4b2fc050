#pragma once
// The in-process transport and embedded host: a RoomService in this process and the links of
// the Worlds that use it. A packet goes through the hub's queues and is delivered at the next
// poll of any link once its time has come, so several devices stepped in one process talk as
// over a network. Faults for tests, drawn from a seeded random source: loss (unreliable
// packets only; reliable ones are retransmitted by a real transport, so they only come late),
// delay and jitter (reliable packets keep their order; unreliable ones may overtake).
// Peers of other transports (the LAN host's UDP peers) may share the same service: their ids
// start at kRemotePeerBase and their packets go through `remote`.
#include <deque>
#include <map>
#include <memory>
#include <random>

#include "net/RoomService.h"
#include "net/Transport.h"

namespace outpost::net {

struct FaultSettings {
  double loss = 0;      // 0..1, unreliable packets
  double delayMs = 0;
  double jitterMs = 0;  // added at random, 0..jitter
};

constexpr PeerId kRemotePeerBase = 1u << 24;

class LocalHub : public ServiceLink, public std::enable_shared_from_this<LocalHub> {
 public:
  LocalHub(OperationPolicies policies, uint64_t seed, RoomService::Logger log);
  ~LocalHub() override;

  // A link for one device; it connects when its Client asks.
  std::unique_ptr<ClientTransport> makeLink();
  TransportFactory factory();

  void setFaults(const FaultSettings& f) { faults_ = f; }
  const FaultSettings& faults() const { return faults_; }
  RoomService& service() { return service_; }
  // Other transports' peers (ids from kRemotePeerBase) are answered through this link.
  void setRemote(ServiceLink* remote) { remote_ = remote; }

  // Delivers whatever is due by `now` (the latest clock any link reported).
  void pump(double now);
  double now() const { return now_; }

  // ServiceLink
  void send(PeerId peer, const Bytes& packet, bool reliable) override;
  void close(PeerId peer) override;

 private:
  class Link;
  friend class Link;
  struct Packet {
    double at;
    uint64_t order;
    PeerId peer;
    enum Kind { Connect, Data, Lost } kind;
    Bytes data;
  };
  struct PacketLater {
    bool operator()(const Packet& a, const Packet& b) const { return a.at != b.at ? a.at > b.at : a.order > b.order; }
  };
  double arrival(PeerId peer, bool toService, bool reliable);
  bool lost(bool reliable);
  void queue(std::vector<Packet>& heap, Packet p);

  RoomService service_;
  FaultSettings faults_;
  std::mt19937_64 random_;
  ServiceLink* remote_ = nullptr;
  double now_ = 0, lastTick_ = -1;
  uint64_t order_ = 0;
  PeerId nextPeer_ = 1;
  std::vector<Packet> toService_, toClients_;  // heaps by arrival time
  std::map<std::pair<PeerId, bool>, double> lastReliableAt_;
  std::map<PeerId, Link*> links_;
};

}  // namespace outpost::net
