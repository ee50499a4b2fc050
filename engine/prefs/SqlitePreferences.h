#pragma once
// The persisted preference store on SQLite.
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

namespace outpost {

class SqlitePreferences final : public Preferences {
 public:
  // Opens (or creates) the store at `file`. A corrupt or unreadable store is moved aside
  // under a dated name, logged, and replaced by a fresh one. A file that cannot be opened at all
  // (a directory, a lock held by another program) is left alone: the session then keeps its
  // preferences in memory. `log` also receives later write failures, so it must outlive the store.
  static std::unique_ptr<SqlitePreferences> open(const std::string& file, Log& log);
  ~SqlitePreferences() override;

  std::optional<PrefValue> get(const std::string& key) const override;
  void set(const std::string& key, const PrefValue& value) override;
  void remove(const std::string& key) override;
  void clear() override;

 private:
  SqlitePreferences() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The default store file: $XDG_DATA_HOME/outpost/prefs.db (or ~/.local/share/outpost/prefs.db).
std::string defaultPrefsFile();

}  // namespace outpost
