#pragma once
// The component types a World can build by name. Filled once at start-up from the engine's
// and the game's registration tables; never changed while Worlds run.
#include <map>
#include <string>

#include "engine/core/Reflection.h"

namespace outpost {

class TypeRegistry {
 public:
  template <class T>
  TypeRegistry& add() { return add(T::staticType()); }
  TypeRegistry& add(const TypeInfo& t) {
    types_[t.name] = &t;
    return *this;
  }
  const TypeInfo* find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
  }
  const std::map<std::string, const TypeInfo*>& all() const { return types_; }

 private:
  std::map<std::string, const TypeInfo*> types_;
};

}  // namespace outpost
