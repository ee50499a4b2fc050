#pragma once
// A thin, blocking Redis connection on hiredis with a bound on every wait: connecting, and each
// reply, time out after `timeoutMs`. Commands go in pipelines (appended, then read back in
// order). Any fault (refused, timed out, closed) leaves the connection broken: the caller
// makes a new one. No hiredis header outside Redis.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace outpost::directory {

// One reply, in plain values: a string (status, string, error), an integer, nil, or an array.
struct RedisReply {
  enum class Type { Nil, String, Integer, Array, Error, Status };
  Type type = Type::Nil;
  std::string text;
  long long integer = 0;
  std::vector<RedisReply> elements;
  bool isError() const { return type == Type::Error; }
};

// "redis://HOST:PORT" (or plain HOST:PORT); false with `error` for anything else.
bool parseRedisUrl(const std::string& url, std::string& host, uint16_t& port, std::string& error);

class RedisConnection {
 public:
  // Null, with `error`, when no connection could be made within the time.
  static std::unique_ptr<RedisConnection> connect(const std::string& host, uint16_t port, int timeoutMs,
                                                  std::string& error);
  ~RedisConnection();

  // Queues a command (its words as they are: binary safe).
  void append(const std::vector<std::string>& words);
  // The replies of every queued command, in order; false (broken) on a fault.
  bool flush(std::vector<RedisReply>& replies);
  // One command, one reply.
  bool command(const std::vector<std::string>& words, RedisReply& reply);

  // Subscriber side: the socket to wait on, and the messages already received, without waiting.
  int fd() const;
  bool readPending(std::vector<RedisReply>& messages);

  bool broken() const { return broken_; }
  const std::string& error() const { return error_; }

 private:
  struct Impl;
  explicit RedisConnection(std::unique_ptr<Impl> impl);
  bool fail(const std::string& why);
  std::unique_ptr<Impl> impl_;
  size_t queued_ = 0;
  bool broken_ = false;
  std::string error_;
};

}  // namespace outpost::directory
