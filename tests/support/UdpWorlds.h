#pragma once
// Worlds whose Clients talk to a real outpost-server over UDP on loopback, and a bounded loop
// that steps them until a condition holds.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/Client.h"
#include "net/Enet.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {

inline std::unique_ptr<World> udpWorld(uint16_t port, const std::string& name) {
  auto w = makeWorld();
  net::Client& c = net::installNet(*w, net::enetFactory("127.0.0.1", port),
                                   net::OperationPolicies::fromRegistry(productTypes()));
  c.setPlayerName(name);
  return w;
}

// Steps the Worlds with a short real pause between frames (the packets travel through the
// kernel) until `done`, at most `frames` times.
template <class F>
bool stepUntil(std::vector<std::unique_ptr<World>>& ws, F done, int frames = 600) {
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    for (auto& w : ws) w->step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace outpost::test
