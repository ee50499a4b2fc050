#pragma once
// What a Client needs of a connection to the room service: connect, send a packet reliable or
// not, disconnect, and the events since the last poll. The in-process hub and ENet over UDP
// both provide one; the Client never knows which.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/Wire.h"

namespace outpost::net {

struct TransportEvent {
  enum class Type { Connected, Received, Disconnected };
  Type type = Type::Received;
  Bytes data;
  std::string reason;
};

// Bytes that went over the transport itself, its own headers, acknowledgements and resends
// included (0 where there is no wire).
struct TransportCounters {
  uint64_t sentBytes = 0, receivedBytes = 0;
};

class ClientTransport {
 public:
  virtual ~ClientTransport() = default;
  virtual void connect() = 0;
  virtual void send(const Bytes& packet, bool reliable) = 0;
  virtual void disconnect() = 0;
  // Forgets the connection without a word to the other side, as a network fault would: the
  // service notices only by the silence.
  virtual void abandon() { disconnect(); }
  // Moves the connection on to `now` (seconds of the caller's clock) and appends what happened.
  virtual void poll(double now, std::vector<TransportEvent>& out) = 0;
  // Since the transport was made, over all its connections.
  virtual TransportCounters counters() const { return {}; }
};

using TransportFactory = std::function<std::unique_ptr<ClientTransport>()>;

}  // namespace outpost::net
