// Any bytes as the preference store's file: open must either read it or move it aside and
// start afresh, and the store must then read and write like any other.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/SqlitePreferences.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace outpost;
  // One folder per fuzzing process (libFuzzer's -jobs run several side by side).
  static const fs::path dir = fs::temp_directory_path() / ("outpost-prefs-fuzz-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string file = (dir / "prefs.db").string();
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  {
    Log log;
    auto prefs = SqlitePreferences::open(file, log);
    (void)prefs->get("Lang");
    (void)prefs->get("Volume");
    prefs->set("Lang", PrefValue(std::string("RU")));
    prefs->set("Volume", PrefValue(0.5f));
    prefs->set("Level", PrefValue(3));
    auto back = prefs->get("Level");
    // A write holds for the session even when the disk refused it.
    if (!back || *back != PrefValue(3)) __builtin_trap();
    prefs->remove("Lang");
    if (prefs->get("Lang")) __builtin_trap();
    prefs->clear();
  }
  {
    // What was written must open again without being taken for damage.
    Log log;
    auto again = SqlitePreferences::open(file, log);
    (void)again->get("Level");
  }
  fs::remove_all(dir, ec);
  return 0;
}
