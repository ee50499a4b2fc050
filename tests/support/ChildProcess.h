#pragma once
// A program run as a child process for tests on loopback (outpost-server, redis-server): its
// standard output is read line by line with a deadline, and it is stopped (SIGTERM, or any
// signal) and waited for. Every wait is bounded. Header only, for the benchmarks as well.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace outpost::test {

class ChildProcess {
 public:
  ChildProcess(const std::string& program, std::vector<std::string> args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() const { return pid_ > 0; }
  // The next line within `ms`; false at the end or on time out.
  bool readLine(std::string& line, int ms);
  // Reads lines until one holds `part` (or `ms` pass); lines read before count too.
  bool waitFor(const std::string& part, int ms = 5000);
  // Sends `signal` and waits for the end (SIGKILL: a crash, as a dying machine would).
  void stop(int signal);

  std::vector<std::string> lines;

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
};

// A redis-server of its own on a free loopback port, keeping nothing on disk, in `dir`.
class RedisProcess {
 public:
  // `port` 0: a free one.
  explicit RedisProcess(const std::string& dir, uint16_t port = 0);
  bool ready() const { return ready_; }
  uint16_t port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  void stop(int signal) { process_->stop(signal); }
  // A fresh start on the same port (empty, as after a crash without persistence).
  bool restart();

 private:
  bool start();
  std::string dir_;
  uint16_t port_;
  std::unique_ptr<ChildProcess> process_;
  bool ready_ = false;
};

// A port free on 127.0.0.1 for TCP right now.
uint16_t freeTcpPort();

// ---- definitions
inline ChildProcess::ChildProcess(const std::string& program, std::vector<std::string> args) {
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  fd_ = out[0];
}

inline ChildProcess::~ChildProcess() {
  stop(SIGTERM);
  if (fd_ >= 0) close(fd_);
}

inline void ChildProcess::stop(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

inline bool ChildProcess::readLine(std::string& line, int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (true) {
    auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      lines.push_back(line);
      return true;
    }
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
    if (left <= 0 || fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return false;
    char b[4096];
    ssize_t n = read(fd_, b, sizeof b);
    if (n <= 0) return false;
    buffer_.append(b, static_cast<size_t>(n));
  }
}

inline bool ChildProcess::waitFor(const std::string& part, int ms) {
  for (auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  std::string l;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
    if (!readLine(l, std::max(1, left))) return false;
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

inline uint16_t freeTcpPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  uint16_t port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

inline RedisProcess::RedisProcess(const std::string& dir, uint16_t port) : dir_(dir), port_(port ? port : freeTcpPort()) {
  ready_ = start();
}

inline bool RedisProcess::start() {
  // No snapshot, no append-only file: a restart comes back empty, like a lost machine.
  process_ = std::make_unique<ChildProcess>(
      "redis-server", std::vector<std::string>{"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", "",
                                               "--appendonly", "no", "--dir", dir_, "--protected-mode", "yes",
                                               "--loglevel", "notice"});
  return process_->waitFor("Ready to accept connections", 10000);
}

inline bool RedisProcess::restart() {
  process_->stop(SIGKILL);
  ready_ = start();
  return ready_;
}

}  // namespace outpost::test
