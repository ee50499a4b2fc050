/*
 * Layers typed reads on the virtual get: a stored value comes back only if its type is exactly the
 * one asked for, otherwise the caller's fallback does.
 */
#include "engine/core/Preferences.h"

#include "engine/math/Math.h"

namespace outpost {

int Preferences::getInt(const std::string& key, int fallback) const {
  auto v = get(key);
  if (v && std::holds_alternative<int>(*v)) return std::get<int>(*v);
  return fallback;
}

float Preferences::getFloat(const std::string& key, float fallback) const {
  auto v = get(key);
  // Nothing is converted: an entry stored as the int 3 gives the fallback here, not 3.0.
  if (v && std::holds_alternative<float>(*v)) return std::get<float>(*v);
  return fallback;
}

std::string Preferences::getString(const std::string& key, const std::string& fallback) const {
  auto v = get(key);
  if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v);
  return fallback;
}

bool Preferences::increment(const std::string& key, int by) {
  // With 2147483647 stored, adding 1 leaves 2147483647.
  return setInt(key, mathf::addSaturated(getInt(key), by));
}

std::optional<PrefValue> MemoryPreferences::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace outpost
