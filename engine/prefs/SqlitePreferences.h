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
  // under a dated name, logged, and replaced by a fresh one. A store that can be read but not
  // written is read, and its writes are refused (false, logged). A path that cannot be opened
  // at all (a directory, a FIFO, a device, a lock held by another program) is left alone: the
  // session keeps its preferences in memory and refuses every write so. `log` also receives
  // later write failures, so it must outlive the store.
  static std::unique_ptr<SqlitePreferences> open(const std::string& file, Log& log);
  ~SqlitePreferences() override;

  std::optional<PrefValue> get(const std::string& key) const override;
  bool set(const std::string& key, const PrefValue& value) override;
  bool remove(const std::string& key) override;
  bool clear() override;
  bool increment(const std::string& key, int by) override;

 private:
  SqlitePreferences() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The default store file: $XDG_DATA_HOME/outpost/prefs.db (or ~/.local/share/outpost/prefs.db).
std::string defaultPrefsFile();

}  // namespace outpost
