#pragma once
// outpost-server as a child process of a test or a benchmark: started with the given options,
// its first line (the ports, as JSON) read at once, its later lines read on demand. Ended with
// SIGTERM (or `stop` with any signal).
#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"

namespace outpost::test {

class ServerProcess : public ChildProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args) : ChildProcess(OUTPOST_SERVER, std::move(args)) {
    std::string first;
    if (readLine(first, 10000)) ports = nlohmann::json::parse(first, nullptr, false);
  }
  uint16_t udp() const { return ports.is_object() ? ports.value("udp", uint16_t{0}) : uint16_t{0}; }
  nlohmann::json ports;
};

}  // namespace outpost::test
