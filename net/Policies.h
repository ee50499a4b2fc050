#pragma once
// The sender policy of every networked operation, by operation name: what the room service
// enforces before it relays a remote call and what every receiver checks again. Built from the
// type registry (each component registers its remote calls with `networked(policy)`).
#include <map>
#include <optional>
#include <string>

#include "engine/core/TypeRegistry.h"

namespace outpost::net {

class OperationPolicies {
 public:
  OperationPolicies() = default;
  // Throws std::logic_error when two types register one operation name with two policies:
  // the service checks by name, so a name must mean one rule.
  static OperationPolicies fromRegistry(const TypeRegistry& types);
  void add(const std::string& op, NetPolicy p);
  // Nothing for an operation that is not a remote call.
  std::optional<NetPolicy> find(const std::string& op) const;

 private:
  std::map<std::string, NetPolicy> byName_;
};

const char* policyName(NetPolicy p);

}  // namespace outpost::net
