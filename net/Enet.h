#pragma once
// The room service over UDP, on ENet: a client transport for a device, and the server side
// that feeds a RoomService with the peers of one UDP port (outpost-server, and the embedded
// host's --host-lan). Channel 0 carries reliable ordered messages, channel 1 unreliable
// sequenced ones (the streams). No ENet header outside Enet.cpp.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "net/RoomService.h"
#include "net/Transport.h"

namespace outpost::net {

// "host:port"; false (with `error`) for anything else.
bool parseHostPort(const std::string& text, std::string& host, uint16_t& port, std::string& error);

// A device's connection to a service at host:port. The host must be an address or a name;
// a name is looked up when the connection starts.
std::unique_ptr<ClientTransport> makeEnetTransport(const std::string& host, uint16_t port);
TransportFactory enetFactory(const std::string& host, uint16_t port);

class EnetServer : public ServiceLink {
 public:
  // Binds to `bindAddress` ("0.0.0.0", "127.0.0.1", ...) and `port` (0: a free one). Null, with
  // `error`, when the port cannot be had.
  static std::unique_ptr<EnetServer> open(const std::string& bindAddress, uint16_t port, size_t maxPeers,
                                          std::string& error);
  ~EnetServer() override;
  uint16_t port() const { return port_; }

  // Where connections, packets and losses go; peer ids start at `firstPeer`.
  void setService(RoomService* service, PeerId firstPeer) { service_ = service, nextPeer_ = firstPeer; }
  // Handles what arrived, waiting at most `timeoutMs` for the first event; `now` in seconds.
  void pump(int timeoutMs, double now);
  // Sends what was queued (pump does it as well).
  void flush();

  void send(PeerId peer, const Bytes& packet, bool reliable) override;
  void close(PeerId peer) override;

 private:
  struct Impl;
  explicit EnetServer(std::unique_ptr<Impl> impl, uint16_t port);
  std::unique_ptr<Impl> impl_;
  uint16_t port_;
  RoomService* service_ = nullptr;
  PeerId nextPeer_ = 1;
};

}  // namespace outpost::net
