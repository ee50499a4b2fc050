#pragma once
// A scratch folder holding one store file, and raw access to that file for building damaged or
// foreign stores the way another program (or a bad disk) would leave them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/SqlitePreferences.h"

namespace outpost::test {

namespace fs = std::filesystem;

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on the file through a connection of its own; fails the test on an SQL error.
inline void rawExec(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Equal values of equal type; a NaN equals a NaN and 0.0 differs from -0.0.
inline bool sameValue(const std::optional<PrefValue>& a, const std::optional<PrefValue>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->index() != b->index()) return false;
  if (auto* fa = std::get_if<float>(&*a)) {
    float fb = std::get<float>(*b);
    if (std::isnan(*fa) || std::isnan(fb)) return std::isnan(*fa) && std::isnan(fb);
    return *fa == fb && std::signbit(*fa) == std::signbit(fb);
  }
  return *a == *b;
}

inline std::string describe(const std::optional<PrefValue>& v) {
  if (!v) return "missing";
  if (auto* i = std::get_if<int>(&*v)) return "int " + std::to_string(*i);
  if (auto* f = std::get_if<float>(&*v)) return "float " + std::to_string(*f);
  const auto& s = std::get<std::string>(*v);
  return "string(" + std::to_string(s.size()) + ") " + s.substr(0, 40);
}

class PrefsStore : public ::testing::Test {
 public:
  void SetUp() override {
    std::string tmpl = (fs::path(::testing::TempDir()) / "outpost-prefs-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = dir + "/prefs.db";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  std::unique_ptr<SqlitePreferences> open(Log& into) { return SqlitePreferences::open(file, into); }
  std::unique_ptr<SqlitePreferences> open() { return open(log); }

  // Files in the scratch folder whose names start with `prefix`.
  std::vector<std::string> filesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  static int errorsIn(const Log& l) {
    int n = 0;
    for (const auto& e : l.entries()) n += e.level == LogLevel::Error;
    return n;
  }

  std::string dir;
  std::string file;
  Log log;
};

}  // namespace outpost::test
