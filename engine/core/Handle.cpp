/*
 * Hands out reusable slots in which a generation number tells successive occupants apart, and
 * turns mangled type names into readable, cached ones.
 */
#include "engine/core/Handle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace outpost {

uint32_t HandleTable::acquire(EngineObject* obj, uint32_t& genOut) {
  uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[i].ptr = obj;
  genOut = slots_[i].gen;
  return i;
}

void HandleTable::release(uint32_t index) {
  if (index >= slots_.size()) return;
  slots_[index].ptr = nullptr;
  // An object in slot 3 at generation 1 leaves the slot at 2; the next one placed there gets 2, so
  // handles still holding 1 resolve to null.
  slots_[index].gen++;
  free_.push_back(index);
}

const char* demangledName(const char* mangled) {
  // Process-wide cache of immutable strings; only ever grows with type names.
  static std::mutex mu;
  static std::map<const char*, std::string> cache;
  std::lock_guard lock(mu);
  auto it = cache.find(mangled);
  if (it != cache.end()) return it->second.c_str();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = (status == 0 && d) ? d.get() : mangled;
  if (name.rfind("outpost::", 0) == 0) name = name.substr(9);
  // Map nodes do not move when others are added, so the pointer stays valid after the lock is
  // released.
  return cache.emplace(mangled, name).first->second.c_str();
}

}  // namespace outpost
