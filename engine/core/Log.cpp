#include "engine/core/Log.h"

#include <iostream>

namespace outpost {

const char* logLevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::write(LogLevel level, const std::string& text) {
  // A line quoting outside input (a name a megabyte long) keeps its head only: unread lines
  // stay in memory until the console's `log` takes them.
  if (text.size() > kMaxLineLength)
    entries_.push_back({frame_ ? *frame_ : 0, level,
                        text.substr(0, kMaxLineLength) + "... (" + std::to_string(text.size() - kMaxLineLength) +
                            " more bytes)"});
  else
    entries_.push_back({frame_ ? *frame_ : 0, level, text});
  if (echo_) std::cerr << "[" << entries_.back().frame << "] " << logLevelName(level) << ": " << text << "\n";
  ++unread_;
  if (entries_.size() > kCapacity) {
    entries_.pop_front();
    if (unread_ > entries_.size()) {
      unread_ = entries_.size();
      ++droppedUnread_;
    }
  }
}

std::vector<LogEntry> Log::takeNew() {
  std::vector<LogEntry> out(entries_.end() - static_cast<std::ptrdiff_t>(unread_), entries_.end());
  unread_ = 0;
  return out;
}

bool Log::contains(const std::string& text) const {
  for (const auto& e : entries_)
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace outpost
