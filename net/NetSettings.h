#pragma once
// The network's settings: where the room service is, where the version endpoint is, the
// embedded host's LAN port, the HTTP client's CA file and timeout, the network tick. Read from
// a JSON settings file and overridable on the command line; nothing here names a host.
#include <string>
#include <utility>
#include <vector>

namespace outpost::net {

// The value of `service` and `versionUrl` that means "this process": the embedded host.
inline constexpr const char* kEmbedded = "embedded";
// The version endpoint's path and query, appended to `versionUrl`.
inline constexpr const char* kVersionPath = "orv617.php?versionORV2=1";

struct NetSettings {
  std::string service = kEmbedded;     // or "host:port" of an outpost-server
  std::string versionUrl = kEmbedded;  // or "http(s)://host[:port]/" (the path is appended)
  std::string versionAnswer = "4";     // what the embedded version endpoint answers
  std::string caFile;                  // HTTPS: trust this CA file instead of the system store
  double httpTimeout = 10;             // seconds
  int hostLanPort = 0;                 // > 0: the embedded host also takes devices over UDP
  float sendRate = 10;                 // network ticks a second

  // Reads the keys present in a JSON object file; an unknown key, a value of the wrong type or
  // an unreadable file is an error naming the file, and `out` keeps what it had.
  static bool load(const std::string& file, NetSettings& out, std::string& error);
  // Command-line options of the network (each takes a value): --settings FILE, --service ADDR,
  // --version-url URL, --ca-file FILE, --host-lan PORT, --net-tick N.
  static bool isOption(const std::string& name);
  // The settings file first (when given), then the other options over it.
  static bool fromOptions(const std::vector<std::pair<std::string, std::string>>& options, NetSettings& out,
                          std::string& error);
  // The full version endpoint URL, or "embedded".
  std::string versionEndpoint() const;
};

}  // namespace outpost::net
