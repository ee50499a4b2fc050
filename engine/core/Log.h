#pragma once
// The World's log: every line with the frame it was written in. The console reads the lines;
// the windowed game also echoes them to standard error. Only the most recent kCapacity lines
// are kept, so a long session with nobody reading the log (the window) stays flat in memory.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace outpost {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  uint64_t frame = 0;
  LogLevel level = LogLevel::Info;
  std::string text;
};

class Log {
 public:
  static constexpr size_t kCapacity = 20000;
  static constexpr size_t kMaxLineLength = 16 * 1024;  // bytes kept of one line

  void setFrameSource(const uint64_t* frame) { frame_ = frame; }
  void setEcho(bool toStderr) { echo_ = toStderr; }
  void info(const std::string& text) { write(LogLevel::Info, text); }
  void warning(const std::string& text) { write(LogLevel::Warning, text); }
  void error(const std::string& text) { write(LogLevel::Error, text); }
  void write(LogLevel level, const std::string& text);

  // The kept lines, oldest first.
  const std::deque<LogEntry>& entries() const { return entries_; }
  // Kept entries written since the last call (the console's `log`).
  std::vector<LogEntry> takeNew();
  // Lines pushed out by newer ones before anybody read them.
  uint64_t droppedUnread() const { return droppedUnread_; }
  bool contains(const std::string& text) const;

 private:
  const uint64_t* frame_ = nullptr;
  bool echo_ = false;
  std::deque<LogEntry> entries_;
  size_t unread_ = 0;
  uint64_t droppedUnread_ = 0;
};

const char* logLevelName(LogLevel l);

}  // namespace outpost
