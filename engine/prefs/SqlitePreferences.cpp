// Temporary in-memory stand-in until the SQLite store lands in this file.
#include "engine/prefs/SqlitePreferences.h"

#include <map>

namespace outpost {

struct SqlitePreferences::Impl {
  std::map<std::string, PrefValue> values;
};

std::unique_ptr<SqlitePreferences> SqlitePreferences::open(const std::string&, Log&) {
  auto p = std::unique_ptr<SqlitePreferences>(new SqlitePreferences());
  p->impl_ = std::make_unique<Impl>();
  return p;
}
SqlitePreferences::~SqlitePreferences() = default;
std::optional<PrefValue> SqlitePreferences::get(const std::string& key) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  return it->second;
}
void SqlitePreferences::set(const std::string& key, const PrefValue& value) { impl_->values[key] = value; }
void SqlitePreferences::remove(const std::string& key) { impl_->values.erase(key); }
void SqlitePreferences::clear() { impl_->values.clear(); }
std::string defaultPrefsFile() { return "prefs.db"; }

}  // namespace outpost
