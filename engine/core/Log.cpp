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
  entries_.push_back({frame_ ? *frame_ : 0, level, text});
  if (echo_) std::cerr << "[" << entries_.back().frame << "] " << logLevelName(level) << ": " << text << "\n";
  // Keep memory bounded in very long sessions: drop the oldest half once it is read.
  if (entries_.size() > 200000 && readMark_ > 100000) {
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<long>(readMark_));
    readMark_ = 0;
  }
}

std::vector<LogEntry> Log::takeNew() {
  std::vector<LogEntry> out(entries_.begin() + static_cast<long>(readMark_), entries_.end());
  readMark_ = entries_.size();
  return out;
}

bool Log::contains(const std::string& text) const {
  for (const auto& e : entries_)
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace outpost
