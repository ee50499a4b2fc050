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
  virtual void set(const std::string& key, const PrefValue& value) = 0;
  virtual void remove(const std::string& key) = 0;
  virtual void clear() = 0;

  int getInt(const std::string& key, int fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  bool hasKey(const std::string& key) const { return get(key).has_value(); }
  void setInt(const std::string& key, int v) { set(key, PrefValue(v)); }
  void setFloat(const std::string& key, float v) { set(key, PrefValue(v)); }
  void setString(const std::string& key, const std::string& v) { set(key, PrefValue(v)); }
};

class MemoryPreferences final : public Preferences {
 public:
  std::optional<PrefValue> get(const std::string& key) const override;
  void set(const std::string& key, const PrefValue& value) override { values_[key] = value; }
  void remove(const std::string& key) override { values_.erase(key); }
  void clear() override { values_.clear(); }

 private:
  std::map<std::string, PrefValue> values_;
};

}  // namespace outpost
