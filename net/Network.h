#pragma once
// Putting the network into a device: the embedded host (the room service in this process, the
// embedded version endpoint, and with --host-lan a UDP port for other devices), and the
// installation of a World's Client and HTTP client according to the settings.
#include <memory>
#include <string>

#include "net/Client.h"
#include "net/Enet.h"
#include "net/HttpClient.h"
#include "net/LocalHub.h"
#include "net/NetSettings.h"

namespace outpost::net {

class EmbeddedHost {
 public:
  EmbeddedHost(const TypeRegistry& types, uint64_t seed, RoomService::Logger log);
  ~EmbeddedHost();
  LocalHub& hub() { return *hub_; }
  std::shared_ptr<LocalHub> sharedHub() { return hub_; }
  std::shared_ptr<std::string> versionAnswer() { return versionAnswer_; }
  // Also takes devices over UDP on that port (all interfaces); false with `error`.
  bool openLan(uint16_t port, std::string& error);
  uint16_t lanPort() const;
  // Runs the LAN peers' traffic into the service (the local links pump the hub themselves).
  void pump(double now);

 private:
  std::shared_ptr<LocalHub> hub_;
  std::shared_ptr<std::string> versionAnswer_;
  std::unique_ptr<EnetServer> lan_;
};

// Installs the Client (service per `settings.service`) and the HTTP client into the World.
// `pumpsHost`: this World's frames also run the embedded host's LAN port.
Client& installNetwork(World& w, const NetSettings& settings, std::shared_ptr<EmbeddedHost> host, bool pumpsHost);
// Points a device at a service: "embedded" or host:port. False, with `error`, for bad text.
bool useService(Client& c, const std::string& service, EmbeddedHost* host, std::string& error);

}  // namespace outpost::net
