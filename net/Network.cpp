/*
 * Joins a World to a room service, either the one embedded in this process or a server reached
 * over UDP. Installation adds the HTTP client and the network Client, then picks the Client's
 * transport from the service setting. A World chosen to pump the host drives its LAN port once a
 * frame, in the input phase.
 */
#include "net/Network.h"

namespace outpost::net {

namespace {
class HostPump : public WorldSystem {
 public:
  HostPump(World& w, std::shared_ptr<EmbeddedHost> host) : world_(w), host_(std::move(host)) {}
  void frame(FramePhase phase, float) override {
    if (phase == FramePhase::Input) host_->pump(world_.unscaledTime());
  }

 private:
  World& world_;
  std::shared_ptr<EmbeddedHost> host_;
};
}  // namespace

EmbeddedHost::EmbeddedHost(const TypeRegistry& types, uint64_t seed, RoomService::Logger log)
    : hub_(std::make_shared<LocalHub>(OperationPolicies::fromRegistry(types), seed, std::move(log))),
      versionAnswer_(std::make_shared<std::string>("4")) {}

// The hub is shared and may outlive this object, while its remote link points into `lan_`, which
// dies here.
EmbeddedHost::~EmbeddedHost() { hub_->setRemote(nullptr); }

bool EmbeddedHost::openLan(uint16_t port, std::string& error) {
  lan_ = EnetServer::open("0.0.0.0", port, 64, error);
  if (!lan_) return false;
  // The two calls join both directions: UDP packets go into the hub's service, and its answers to
  // ids from kRemotePeerBase come back through the server.
  lan_->setService(&hub_->service(), kRemotePeerBase);
  hub_->setRemote(lan_.get());
  return true;
}

uint16_t EmbeddedHost::lanPort() const { return lan_ ? lan_->port() : 0; }

void EmbeddedHost::pump(double now) {
  // The hub goes first because the LAN side is then pumped with the hub's clock, not with this
  // caller's.
  hub_->pump(now);
  if (lan_) lan_->pump(0, hub_->now());
}

bool useService(Client& c, const std::string& service, EmbeddedHost* host, std::string& error) {
  if (service == kEmbedded) {
    if (!host) {
      error = "this device has no embedded host";
      return false;
    }
    c.setTransportFactory(host->sharedHub()->factory(), kEmbedded);
    return true;
  }
  std::string h;
  uint16_t port = 0;
  if (!parseHostPort(service, h, port, error)) return false;
  c.setTransportFactory(enetFactory(h, port), service);
  return true;
}

Client& installNetwork(World& w, const NetSettings& settings, std::shared_ptr<EmbeddedHost> host, bool pumpsHost) {
  if (pumpsHost && host) w.addSystem(std::make_unique<HostPump>(w, host), {FramePhase::Input});
  auto http = std::make_unique<HttpClient>(w, host ? host->versionAnswer() : std::make_shared<std::string>("4"));
  http->setCaFile(settings.caFile);
  http->setTimeout(settings.httpTimeout);
  http->setVersionEndpoint(settings.versionEndpoint());
  w.addSystem(std::move(http), {FramePhase::Input});
  Client& c = installNet(w, nullptr, OperationPolicies::fromRegistry(w.types()));
  c.settings().sendRate = settings.sendRate;
  std::string error;
  // A bad service setting is only logged: the World still gets its Client, but no transport
  // factory is set here.
  if (!useService(c, settings.service, host.get(), error)) w.log().error("network settings: " + error);
  return c;
}

}  // namespace outpost::net
