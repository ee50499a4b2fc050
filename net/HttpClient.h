#pragma once
// The game's HTTP client (a WorldSystem): POST requests with form fields on libcurl's multi
// interface, polled once a frame in the Input phase, so a frame never waits on the network.
// HTTPS checks the server against the system's CA store, or the CA file of the settings. The
// answer is the body as text, untouched, or an error text. The URL "embedded" is answered in
// process by the embedded version endpoint (no socket).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Core.h"

namespace outpost::net {

struct HttpResult {
  bool ok = false;
  std::string body;   // when ok
  std::string error;  // when not
};

class HttpClient : public WorldSystem {
 public:
  using Done = std::function<void(const HttpResult&)>;
  // `embeddedAnswer` is what the embedded endpoint answers (shared with the embedded host).
  HttpClient(World& w, std::shared_ptr<std::string> embeddedAnswer);
  ~HttpClient() override;

  void setCaFile(std::string file) { caFile_ = std::move(file); }
  void setTimeout(double seconds) { timeout_ = seconds; }
  // The lobby's version endpoint from the settings (full URL, or "embedded").
  void setVersionEndpoint(std::string url) { versionEndpoint_ = std::move(url); }
  const std::string& versionEndpoint() const { return versionEndpoint_; }
  // Starts the request; `done` runs in a later frame's Input phase, on the main thread.
  void post(const std::string& url, const std::vector<std::pair<std::string, std::string>>& form, Done done);
  size_t pending() const { return requests_.size() + embedded_.size(); }

  void frame(FramePhase phase, float dt) override;

 private:
  struct Request;
  void deliver(const Done& done, const HttpResult& r);
  World& world_;
  std::shared_ptr<std::string> embeddedAnswer_;
  std::string caFile_;
  std::string versionEndpoint_ = "embedded";
  double timeout_ = 10;
  void* multi_ = nullptr;
  std::map<void*, std::unique_ptr<Request>> requests_;
  std::vector<Done> embedded_;
};

}  // namespace outpost::net
