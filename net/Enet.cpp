/*
 * Carries the room protocol over UDP with ENet, from both ends. On the client side connect() only
 * starts the handshake, and poll() drives ENet and turns its events into TransportEvents, failures
 * of connect() included. On the server side pump() does the driving: it gives each connection a
 * PeerId, passes arrivals to the RoomService, and the service answers through send() and close().
 * Neither side does network work on a thread of its own, so nothing arrives unless poll() or
 * pump() is called regularly.
 */
#include "net/Enet.h"

#include <enet/enet.h>

#include <charconv>
#include <mutex>

namespace outpost::net {

namespace {

// ENet's start-up is process-wide library state (on Linux, nothing but a check); done once.
void initEnet() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// Both ends create their hosts with two channels, so a further channel needs that count raised in
// every enet_host_create and enet_host_connect call.
constexpr enet_uint8 kReliableChannel = 0, kUnreliableChannel = 1;
// ENet's own ceiling on a packet: above the service's 16 KiB, so that the service sees an
// oversized packet and says so, below anything that would cost real memory.
constexpr size_t kEnetPacketCeiling = 64 * 1024;

// A packet ENet refuses (the peer is going, say) stays ours to free.
void sendPacket(ENetPeer* peer, const Bytes& b, bool reliable) {
  // ENet copies the bytes here, so the caller's buffer may go as soon as this returns. After a
  // successful send ENet owns the packet.
  ENetPacket* p = enet_packet_create(b.data(), b.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (p && enet_peer_send(peer, reliable ? kReliableChannel : kUnreliableChannel, p) < 0) enet_packet_destroy(p);
}

// host_ is the name to connect to, host the ENet socket object. host and peer exist from connect()
// on, but connected_ turns true only when poll() sees the handshake completed.
class EnetClient : public ClientTransport {
 public:
  EnetClient(std::string host, uint16_t port) : host_(std::move(host)), port_(port) { initEnet(); }
  ~EnetClient() override { disconnect(); }

  void connect() override {
    disconnect();
    pendingFailure_.clear();
    ENetAddress addr{};
    // connect() returns nothing, so a failure is kept in pendingFailure_ and the next poll()
    // reports it as a Disconnected event.
    if (enet_address_set_host(&addr, host_.c_str()) != 0) {
      pendingFailure_ = "cannot find the host '" + host_ + "'";
      return;
    }
    addr.port = port_;
    // No address to bind, one peer, two channels, and no bandwidth limit in either direction.
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!host) {
      pendingFailure_ = "cannot open a UDP socket";
      return;
    }
    host->maximumPacketSize = kEnetPacketCeiling;
    peer = enet_host_connect(host, &addr, 2, 0);
    if (!peer) {
      pendingFailure_ = "cannot start the connection";
      return;
    }
    // Give up on a silent service after 3 s to 10 s (ENet retries in between).
    enet_peer_timeout(peer, 0, 3000, 10000);
  }
  void send(const Bytes& b, bool reliable) override {
    // Packets sent before the handshake is done are dropped, not queued.
    if (!peer || !connected_) return;
    sendPacket(peer, b, reliable);
  }
  void disconnect() override {
    if (peer && connected_) {
      // Tells the service at once and raises no ENet event, so the caller gets no Disconnected
      // event for a close it asked for itself.
      enet_peer_disconnect_now(peer, 0);
      enet_host_flush(host);
    }
    drop();
  }
  void abandon() override {
    // Resets the peer without a word to the other end, which notices only when its own timeout
    // runs out.
    if (peer) enet_peer_reset(peer);
    drop();
  }
  void poll(double, std::vector<TransportEvent>& out) override {
    if (!pendingFailure_.empty()) {
      out.push_back({TransportEvent::Type::Disconnected, {}, pendingFailure_});
      pendingFailure_.clear();
      // Also frees the host left behind when enet_host_connect failed.
      drop();
      return;
    }
    if (!host) return;
    ENetEvent ev;
    // host is tested on each turn because the disconnect branch destroys it inside the loop. The
    // timeout of 0 keeps poll() from waiting.
    while (host && enet_host_service(host, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        connected_ = true;
        out.push_back({TransportEvent::Type::Connected, {}, ""});
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        out.push_back({TransportEvent::Type::Received, Bytes(ev.packet->data, ev.packet->data + ev.packet->dataLength), ""});
        enet_packet_destroy(ev.packet);
      } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        // The reason must be chosen before drop() clears connected_: a handshake that never
        // completed reads as a service that does not answer.
        out.push_back({TransportEvent::Type::Disconnected, {}, connected_ ? "the connection was lost" : "the service does not answer"});
        peer = nullptr;
        drop();
      }
    }
    // Sends what is queued now instead of at the next poll().
    if (host) enet_host_flush(host);
  }
  TransportCounters counters() const override {
    TransportCounters c = past_;
    if (host) c.sentBytes += host->totalSentData, c.receivedBytes += host->totalReceivedData;
    return c;
  }

 private:
  // The totals are added to past_ before the host holding them is destroyed. If one host sent 100
  // bytes and its successor 40, counters() reports 140.
  void drop() {
    if (host) past_.sentBytes += host->totalSentData, past_.receivedBytes += host->totalReceivedData;
    if (host) enet_host_destroy(host);
    host = nullptr;
    peer = nullptr;
    connected_ = false;
  }
  std::string host_;
  uint16_t port_;
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected_ = false;
  std::string pendingFailure_;
  TransportCounters past_;  // of the hosts already destroyed
};

}  // namespace

// Splits at the last colon, so "lan:7777" gives host "lan" and port 7777. The port must be digits
// to the end: "80x" stops early and 70000 exceeds the range. host and port are written only on
// success.
bool parseHostPort(const std::string& text, std::string& host, uint16_t& port, std::string& error) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) {
    error = "expected host:port, not '" + text + "'";
    return false;
  }
  unsigned value = 0;
  const char* b = text.data() + colon + 1;
  const char* e = text.data() + text.size();
  auto [p, ec] = std::from_chars(b, e, value);
  if (ec != std::errc() || p != e || value == 0 || value > 65535) {
    error = "the port of '" + text + "' is not a number from 1 to 65535";
    return false;
  }
  host = text.substr(0, colon);
  port = static_cast<uint16_t>(value);
  return true;
}

std::unique_ptr<ClientTransport> makeEnetTransport(const std::string& host, uint16_t port) {
  return std::make_unique<EnetClient>(host, port);
}

TransportFactory enetFactory(const std::string& host, uint16_t port) {
  // Captures copies, so the factory can outlive its arguments; each call makes a fresh,
  // unconnected transport.
  return [host, port] { return makeEnetTransport(host, port); };
}

// ---------------------------------------------------------------- server side

struct EnetServer::Impl {
  ENetHost* host = nullptr;
  std::map<PeerId, ENetPeer*> peers;
  ~Impl() {
    if (host) enet_host_destroy(host);
  }
};

EnetServer::EnetServer(std::unique_ptr<Impl> impl, uint16_t port) : impl_(std::move(impl)), port_(port) {}
// Defaulted here and not in the header because unique_ptr needs the complete Impl to delete it.
EnetServer::~EnetServer() = default;

std::unique_ptr<EnetServer> EnetServer::open(const std::string& bindAddress, uint16_t port, size_t maxPeers,
                                             std::string& error) {
  initEnet();
  ENetAddress addr{};
  if (enet_address_set_host_ip(&addr, bindAddress.c_str()) != 0) {
    error = "'" + bindAddress + "' is not an address to bind to";
    return nullptr;
  }
  addr.port = port;
  auto impl = std::make_unique<Impl>();
  impl->host = enet_host_create(&addr, maxPeers, 2, 0, 0);
  if (!impl->host) {
    error = "cannot bind UDP " + bindAddress + ":" + std::to_string(port);
    return nullptr;
  }
  impl->host->maximumPacketSize = kEnetPacketCeiling;
  ENetAddress bound{};
  // With port 0 the system picks one, so the real number is read back from the socket for port().
  enet_socket_get_address(impl->host->socket, &bound);
  return std::unique_ptr<EnetServer>(new EnetServer(std::move(impl), bound.port));
}

void EnetServer::pump(int timeoutMs, double now) {
  ENetEvent ev;
  int wait = timeoutMs;
  while (enet_host_service(impl_->host, &ev, static_cast<enet_uint32>(wait)) > 0) {
    // Only the first call may block. Once something has arrived, the rest of the backlog is
    // drained without waiting.
    wait = 0;
    if (ev.type == ENET_EVENT_TYPE_CONNECT) {
      PeerId id = nextPeer_++;
      // The id travels in the peer's data pointer so that later events can be matched to it. A
      // null pointer reads back as id 0, which means no known peer.
      ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
      impl_->peers[id] = ev.peer;
      enet_peer_timeout(ev.peer, 0, 3000, 10000);
      if (service_) service_->peerConnected(id, now);
    } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
      auto id = static_cast<PeerId>(reinterpret_cast<uintptr_t>(ev.peer->data));
      // id is 0 after close(), so late packets from a closed peer skip the service. The packet is
      // freed either way.
      if (service_ && id) service_->receive(id, ev.packet->data, ev.packet->dataLength, now);
      enet_packet_destroy(ev.packet);
    } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
      auto id = static_cast<PeerId>(reinterpret_cast<uintptr_t>(ev.peer->data));
      // The service hears only of losses it did not cause: a peer it closed is already out of the
      // map.
      if (id && impl_->peers.erase(id) && service_) service_->peerDisconnected(id, now);
      // ENet uses its peer slots again, so a stale id must not stay behind for the next
      // connection.
      ev.peer->data = nullptr;
    }
  }
  enet_host_flush(impl_->host);
}

void EnetServer::flush() { enet_host_flush(impl_->host); }

void EnetServer::send(PeerId peer, const Bytes& packet, bool reliable) {
  auto it = impl_->peers.find(peer);
  if (it == impl_->peers.end()) return;
  sendPacket(it->second, packet, reliable);
}

// Forgets the peer first, so no further packet or loss from it reaches the service.
// disconnect_later then lets packets already queued go out before the connection ends.
void EnetServer::close(PeerId peer) {
  auto it = impl_->peers.find(peer);
  if (it == impl_->peers.end()) return;
  ENetPeer* p = it->second;
  impl_->peers.erase(it);
  p->data = nullptr;
  enet_peer_disconnect_later(p, 0);
}

}  // namespace outpost::net
