/*
 * Collects the networked operations of all registered types into one table from name to policy.
 * Local operations are left out, so looking one up finds nothing and the service drops a remote
 * call of it.
 */
#include "net/Policies.h"

#include <stdexcept>

namespace outpost::net {

OperationPolicies OperationPolicies::fromRegistry(const TypeRegistry& types) {
  OperationPolicies out;
  for (const auto& [name, type] : types.all())
    for (const auto& op : type->ops)
      if (op.network != NetPolicy::Local) out.add(op.name, op.network);
  return out;
}

void OperationPolicies::add(const std::string& op, NetPolicy p) {
  // An existing entry stays as it is, so a name repeated with the same policy passes and a
  // differing one throws.
  auto [it, fresh] = byName_.emplace(op, p);
  if (!fresh && it->second != p)
    throw std::logic_error("the remote call '" + op + "' is registered as " + policyName(it->second) + " and as " +
                           policyName(p));
}

std::optional<NetPolicy> OperationPolicies::find(const std::string& op) const {
  auto it = byName_.find(op);
  if (it == byName_.end()) return std::nullopt;
  return it->second;
}

const char* policyName(NetPolicy p) {
  switch (p) {
    case NetPolicy::Owner: return "owner-only";
    case NetPolicy::Master: return "master-only";
    case NetPolicy::AnyMember: return "any member";
    default: return "local";
  }
}

}  // namespace outpost::net
