#pragma once
// The World's log: every line with the frame it was written in. The console reads the lines;
// the windowed game also echoes them to standard error.
#include <cstdint>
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
  void setFrameSource(const uint64_t* frame) { frame_ = frame; }
  void setEcho(bool toStderr) { echo_ = toStderr; }
  void info(const std::string& text) { write(LogLevel::Info, text); }
  void warning(const std::string& text) { write(LogLevel::Warning, text); }
  void error(const std::string& text) { write(LogLevel::Error, text); }
  void write(LogLevel level, const std::string& text);

  const std::vector<LogEntry>& entries() const { return entries_; }
  // Entries written since the last call (the console's `log`).
  std::vector<LogEntry> takeNew();
  bool contains(const std::string& text) const;

 private:
  const uint64_t* frame_ = nullptr;
  bool echo_ = false;
  std::vector<LogEntry> entries_;
  size_t readMark_ = 0;
};

const char* logLevelName(LogLevel l);

}  // namespace outpost
