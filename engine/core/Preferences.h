#pragma once
// The persisted preference store as game code sees it: typed values under string keys.
// A missing key reads 0, 0.0 or ""; a key read with another type than it was written with
// reads the missing value. The SQLite store (engine/prefs) is the product's implementation;
// MemoryPreferences serves Worlds that need no persistence.
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace outpost {

using PrefValue = std::variant<int, float, std::string>;

class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual std::optional<PrefValue> get(const std::string& key) const = 0;
  // Writes return whether the change was saved. A refused write still holds for the session
  // (reads see it); lastWriteError() says why it was not saved.
  virtual bool set(const std::string& key, const PrefValue& value) = 0;
  virtual bool remove(const std::string& key) = 0;
  virtual bool clear() = 0;
  // Adds `by` to the int under `key` (a missing entry or one of another type counts as 0),
  // held at the ends of int, as one step of the store: counts made by two programs at once
  // both arrive.
  virtual bool increment(const std::string& key, int by);
  const std::string& lastWriteError() const { return lastWriteError_; }

  int getInt(const std::string& key, int fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  bool hasKey(const std::string& key) const { return get(key).has_value(); }
  bool setInt(const std::string& key, int v) { return set(key, PrefValue(v)); }
  bool setFloat(const std::string& key, float v) { return set(key, PrefValue(v)); }
  bool setString(const std::string& key, const std::string& v) { return set(key, PrefValue(v)); }

 protected:
  std::string lastWriteError_;
};

class MemoryPreferences final : public Preferences {
 public:
  std::optional<PrefValue> get(const std::string& key) const override;
  bool set(const std::string& key, const PrefValue& value) override {
    values_[key] = value;
    return true;
  }
  bool remove(const std::string& key) override {
    values_.erase(key);
    return true;
  }
  bool clear() override {
    values_.clear();
    return true;
  }

 private:
  std::map<std::string, PrefValue> values_;
};

}  // namespace outpost
