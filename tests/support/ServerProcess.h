#pragma once
// outpost-server as a child process of a test: started with the given options, its first line
// (the ports, as JSON) read at once, its later lines read on demand. Ended with SIGTERM.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace outpost::test {

class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      std::vector<char*> argv{const_cast<char*>(OUTPOST_SERVER)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(OUTPOST_SERVER, argv.data());
      _exit(127);
    }
    close(out[1]);
    fd_ = out[0];
    std::string first;
    if (readLine(first, 10000)) ports = nlohmann::json::parse(first, nullptr, false);
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  // The next line within `ms`; false at the end or on time out.
  bool readLine(std::string& line, int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (true) {
      auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        lines.push_back(line);
        return true;
      }
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return false;
      char b[4096];
      ssize_t n = read(fd_, b, sizeof b);
      if (n <= 0) return false;
      buffer_.append(b, static_cast<size_t>(n));
    }
  }
  // Reads lines until one holds `part` (or `ms` pass).
  bool waitFor(const std::string& part, int ms = 5000) {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    std::string l;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until && readLine(l, 200))
      if (l.find(part) != std::string::npos) return true;
    while (std::chrono::steady_clock::now() < until) {
      if (readLine(l, 100) && l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  nlohmann::json ports;
  std::vector<std::string> lines;

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace outpost::test
