/*
 * Stands in for a network inside one process: device links and a RoomService exchange packets
 * through two heaps sorted by arrival time, toService_ and toClients_. A link's poll() calls
 * pump(), which moves the shared clock and delivers what is due for all links, not just the one
 * polling. lost() and arrival() apply the fault settings as packets are queued, so a change does
 * not affect those already under way.
 */
#include "net/LocalHub.h"

#include <algorithm>

namespace outpost::net {

// peer_ is 0 without a connection. links_ holds a bare pointer to the Link, so every way of ending
// a connection, the destructor's included, must erase it.
class LocalHub::Link : public ClientTransport {
 public:
  explicit Link(std::shared_ptr<LocalHub> hub) : hub_(std::move(hub)) {}
  ~Link() override { disconnect(); }

  void connect() override {
    disconnect();
    // A new id for each connection, so packets still under way to the old one find no link and are
    // discarded.
    peer_ = hub_->nextPeer_++;
    hub_->links_[peer_] = this;
    hub_->queue(hub_->toService_, Packet{hub_->arrival(peer_, true, true), 0, peer_, Packet::Connect, {}});
  }
  void send(const Bytes& packet, bool reliable) override {
    if (!peer_ || hub_->lost(reliable)) return;
    hub_->queue(hub_->toService_, Packet{hub_->arrival(peer_, true, reliable), 0, peer_, Packet::Data, packet});
  }
  // The peer ends its connection: the service hears of it as a transport would tell it.
  void disconnect() override {
    if (!peer_) return;
    hub_->links_.erase(peer_);
    // Sent as reliable so that it cannot be due before reliable data sent earlier.
    hub_->queue(hub_->toService_, Packet{hub_->arrival(peer_, true, true), 0, peer_, Packet::Lost, {}});
    peer_ = 0;
    inbox_.clear();
  }
  void abandon() override {
    // No Lost packet is queued: the service is not told that the device has gone.
    hub_->links_.erase(peer_);
    peer_ = 0;
    inbox_.clear();
  }
  void poll(double now, std::vector<TransportEvent>& out) override {
    hub_->pump(now);
    for (auto& e : inbox_) out.push_back(std::move(e));
    inbox_.clear();
  }

  void deliver(TransportEvent e) { inbox_.push_back(std::move(e)); }
  // The service closed this peer: the device sees its connection drop.
  void closedByService() {
    hub_->links_.erase(peer_);
    peer_ = 0;
    // The inbox is kept, so messages that arrived earlier are still read ahead of the Disconnected
    // event.
    inbox_.push_back({TransportEvent::Type::Disconnected, {}, "closed by the service"});
  }

 private:
  std::shared_ptr<LocalHub> hub_;
  PeerId peer_ = 0;
  std::vector<TransportEvent> inbox_;
};

LocalHub::LocalHub(OperationPolicies policies, uint64_t seed, RoomService::Logger log)
    : service_(*this, std::move(policies), std::move(log), ServiceLimits{}, seed), random_(seed) {}

LocalHub::~LocalHub() = default;

std::unique_ptr<ClientTransport> LocalHub::makeLink() { return std::make_unique<Link>(shared_from_this()); }

TransportFactory LocalHub::factory() {
  // A weak pointer, so a stored factory does not keep the hub alive; once the hub is gone it
  // returns null.
  std::weak_ptr<LocalHub> weak = weak_from_this();
  return [weak]() -> std::unique_ptr<ClientTransport> {
    auto hub = weak.lock();
    return hub ? hub->makeLink() : nullptr;
  };
}

// The draw is from 0 up to but not including 1, so a loss of 1 drops every unreliable packet.
bool LocalHub::lost(bool reliable) {
  if (reliable || faults_.loss <= 0) return false;
  return std::uniform_real_distribution<double>(0, 1)(random_) < faults_.loss;
}

// Reliable packets of one peer and direction never overtake each other. At 10 s with 100 ms delay,
// a jitter of 20 ms gives 10.12; a second packet drawing 5 ms would be due at 10.105 and is held
// to 10.12. Unreliable ones may overtake.
double LocalHub::arrival(PeerId peer, bool toService, bool reliable) {
  double jitter = faults_.jitterMs > 0 ? std::uniform_real_distribution<double>(0, faults_.jitterMs)(random_) : 0;
  double at = now_ + (faults_.delayMs + jitter) / 1000.0;
  if (reliable) {
    double& last = lastReliableAt_[{peer, toService}];
    at = std::max(at, last);
    last = at;
  }
  return at;
}

void LocalHub::queue(std::vector<Packet>& heap, Packet p) {
  p.order = ++order_;
  heap.push_back(std::move(p));
  std::push_heap(heap.begin(), heap.end(), PacketLater{});
}

void LocalHub::pump(double now) {
  // The clock never runs backwards, even if links poll with differing times.
  now_ = std::max(now_, now);
  // Each pass may produce answers that are due at once (no delay): deliver until quiet.
  for (int pass = 0; pass < 64; ++pass) {
    bool any = false;
    while (!toService_.empty() && toService_.front().at <= now_) {
      // pop_heap moves the earliest packet to the back. It is removed before the service is
      // called, because the service may queue answers meanwhile.
      std::pop_heap(toService_.begin(), toService_.end(), PacketLater{});
      Packet p = std::move(toService_.back());
      toService_.pop_back();
      any = true;
      if (p.kind == Packet::Connect) {
        service_.peerConnected(p.peer, now_);
        // The link may have closed while its request was under way; then there is nobody to tell.
        if (auto it = links_.find(p.peer); it != links_.end())
          queue(toClients_, Packet{arrival(p.peer, false, true), 0, p.peer, Packet::Connect, {}});
      } else if (p.kind == Packet::Lost) {
        service_.peerDisconnected(p.peer, now_);
      } else {
        service_.receive(p.peer, p.data.data(), p.data.size(), now_);
      }
    }
    while (!toClients_.empty() && toClients_.front().at <= now_) {
      std::pop_heap(toClients_.begin(), toClients_.end(), PacketLater{});
      Packet p = std::move(toClients_.back());
      toClients_.pop_back();
      auto it = links_.find(p.peer);
      if (it == links_.end()) continue;
      any = true;
      if (p.kind == Packet::Connect) it->second->deliver({TransportEvent::Type::Connected, {}, ""});
      else it->second->deliver({TransportEvent::Type::Received, std::move(p.data), ""});
    }
    if (!any) break;
  }
  // At most one tick per pump(), however far the clock has jumped.
  if (now_ - lastTick_ >= 0.1) {
    lastTick_ = now_;
    service_.tick(now_);
  }
}

void LocalHub::send(PeerId peer, const Bytes& packet, bool reliable) {
  // Ids from kRemotePeerBase up belong to remote_, and the simulated faults do not touch them.
  if (peer >= kRemotePeerBase) {
    if (remote_) remote_->send(peer, packet, reliable);
    return;
  }
  if (!links_.count(peer) || lost(reliable)) return;
  queue(toClients_, Packet{arrival(peer, false, reliable), 0, peer, Packet::Data, packet});
}

void LocalHub::close(PeerId peer) {
  if (peer >= kRemotePeerBase) {
    if (remote_) remote_->close(peer);
    return;
  }
  // Takes effect at once, without the delay: packets still queued for this peer are discarded when
  // due.
  if (auto it = links_.find(peer); it != links_.end()) it->second->closedByService();
}

}  // namespace outpost::net
