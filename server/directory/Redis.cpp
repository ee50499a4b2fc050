/*
 * Wraps a blocking hiredis context and turns its C replies into values that own their memory.
 * Queued commands are counted, and a flush reads back exactly that many replies, so the caller can
 * match them by position. A subscriber takes another path: it waits on the socket itself and
 * drains whatever whole messages have arrived. The first fault marks the connection broken for
 * good, and later commands and reads stop before touching the socket.
 */
#include "server/directory/Redis.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include "net/Enet.h"

namespace outpost::directory {

namespace {

// 1500 ms becomes 1 s and 500000 µs; the microsecond part must stay below a million.
timeval toTimeval(int ms) { return timeval{ms / 1000, (ms % 1000) * 1000}; }

// Copies text by length, so zero bytes survive, and recurses for nested arrays. A null reply or a
// type not listed comes out as Nil.
RedisReply convert(const redisReply* r) {
  RedisReply out;
  if (!r) return out;
  switch (r->type) {
    case REDIS_REPLY_STRING: out.type = RedisReply::Type::String; out.text.assign(r->str, r->len); break;
    case REDIS_REPLY_STATUS: out.type = RedisReply::Type::Status; out.text.assign(r->str, r->len); break;
    case REDIS_REPLY_ERROR: out.type = RedisReply::Type::Error; out.text.assign(r->str, r->len); break;
    case REDIS_REPLY_INTEGER: out.type = RedisReply::Type::Integer; out.integer = r->integer; break;
    case REDIS_REPLY_ARRAY:
      out.type = RedisReply::Type::Array;
      for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(convert(r->element[i]));
      break;
    default: break;
  }
  return out;
}

}  // namespace

bool parseRedisUrl(const std::string& url, std::string& host, uint16_t& port, std::string& error) {
  std::string rest = url;
  const std::string scheme = "redis://";
  if (rest.rfind(scheme, 0) == 0) rest = rest.substr(scheme.size());
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find('/') != std::string::npos || rest.find('@') != std::string::npos) {
    error = "expected redis://HOST:PORT, not '" + url + "'";
    return false;
  }
  return net::parseHostPort(rest, host, port, error);
}

struct RedisConnection::Impl {
  redisContext* c = nullptr;
  ~Impl() {
    if (c) redisFree(c);
  }
};

RedisConnection::RedisConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RedisConnection::~RedisConnection() = default;

std::unique_ptr<RedisConnection> RedisConnection::connect(const std::string& host, uint16_t port, int timeoutMs,
                                                          std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->c = redisConnectWithTimeout(host.c_str(), port, toTimeval(timeoutMs));
  if (!impl->c || impl->c->err) {
    error = impl->c ? impl->c->errstr : "out of memory";
    return nullptr;
  }
  // Every later read and write waits at most this long.
  if (redisSetTimeout(impl->c, toTimeval(timeoutMs)) != REDIS_OK) {
    error = "cannot set the timeout";
    return nullptr;
  }
  return std::unique_ptr<RedisConnection>(new RedisConnection(std::move(impl)));
}

bool RedisConnection::fail(const std::string& why) {
  // Keeps the first reason, since later faults may only follow from it.
  if (!broken_) error_ = why;
  broken_ = true;
  return false;
}

void RedisConnection::append(const std::vector<std::string>& words) {
  if (broken_) return;
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const auto& w : words) {
    argv.push_back(w.data());
    lengths.push_back(w.size());
  }
  // hiredis copies the words into its output buffer here; they are sent when the flush asks for
  // replies.
  if (redisAppendCommandArgv(impl_->c, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
    fail("cannot queue a command");
    return;
  }
  ++queued_;
}

bool RedisConnection::flush(std::vector<RedisReply>& replies) {
  replies.clear();
  size_t n = queued_;
  queued_ = 0;
  if (broken_) return false;
  for (size_t i = 0; i < n; ++i) {
    void* r = nullptr;
    if (redisGetReply(impl_->c, &r) != REDIS_OK || !r)
      return fail(impl_->c->err ? impl_->c->errstr : "no reply");
    replies.push_back(convert(static_cast<redisReply*>(r)));
    freeReplyObject(r);
  }
  return true;
}

// Expects an empty queue: with older commands pending, the front reply would belong to the oldest
// of them.
bool RedisConnection::command(const std::vector<std::string>& words, RedisReply& reply) {
  std::vector<RedisReply> replies;
  append(words);
  if (!flush(replies) || replies.empty()) return false;
  reply = std::move(replies.front());
  return true;
}

int RedisConnection::fd() const { return impl_->c->fd; }

bool RedisConnection::readPending(std::vector<RedisReply>& messages) {
  if (broken_) return false;
  // Called when the socket is readable: one read, then every whole reply it completed.
  if (redisBufferRead(impl_->c) != REDIS_OK) return fail(impl_->c->errstr);
  while (true) {
    void* r = nullptr;
    if (redisGetReplyFromReader(impl_->c, &r) != REDIS_OK) return fail(impl_->c->errstr);
    // Null means that only an unfinished reply is left, which stays in the reader until a later
    // read completes it.
    if (!r) return true;
    messages.push_back(convert(static_cast<redisReply*>(r)));
    freeReplyObject(r);
  }
}

}  // namespace outpost::directory
