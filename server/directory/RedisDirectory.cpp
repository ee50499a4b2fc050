/*
 * Shares this server's rooms with other servers through Redis and keeps a local picture of theirs.
 * The server's thread never waits for Redis: it queues operations, and reads cached rooms, nodes
 * and claim answers under mutex_. A second thread owns both connections and own_, sends the queued
 * operations in batches, renews expiring keys and applies published changes to the cache.
 * Published messages keep the picture fresh between full reads, which repair whatever was missed.
 * When Redis is lost, own_ survives and is registered again on the next connection, while the
 * other servers' rooms are forgotten.
 */
#include "server/directory/RedisDirectory.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace outpost::directory {

namespace {

// Two sets index the node ids and the room keys. Their members do not expire with the hashes they
// point to, so refreshNodes and resync prune them.
const std::string kNodes = "outpost:nodes";
const std::string kRooms = "outpost:rooms";
const std::string kChannel = "outpost:directory";

std::string nodeKey(const std::string& id) { return "outpost:node:" + id; }
// The version's length keeps keys apart when a colon occurs in either part: version "1:a" with
// room "b" gives 3:1:a:b, version "1" with room "a:b" gives 1:1:a:b.
std::string roomKey(const std::string& version, const std::string& name) {
  return "outpost:room:" + std::to_string(version.size()) + ":" + version + ":" + name;
}

// Takes the room's hash unless another node holds it, writes it, keeps it alive for the TTL
// and tells every server. The same script refreshes a room this node holds already. Room names
// and versions hold no control characters, so a tab separates the published fields.
const char* kPutScript = R"lua(
local owner = redis.call('HGET', KEYS[1], 'node')
if owner and owner ~= ARGV[1] then return 0 end
redis.call('HSET', KEYS[1], 'node', ARGV[1], 'server', ARGV[3], 'version', ARGV[4], 'name', ARGV[5],
  'players', ARGV[6], 'max', ARGV[7], 'open', ARGV[8], 'listed', ARGV[9], 'active', ARGV[10])
redis.call('PEXPIRE', KEYS[1], ARGV[2])
redis.call('SADD', KEYS[2], KEYS[1])
redis.call('PUBLISH', ARGV[11], table.concat({'U', ARGV[1], ARGV[3], ARGV[4], ARGV[5], ARGV[6], ARGV[7], ARGV[8],
  ARGV[9], ARGV[10]}, '\t'))
return 1
)lua";

// Gives the name up, only if this node holds it.
const char* kCloseScript = R"lua(
if redis.call('HGET', KEYS[1], 'node') ~= ARGV[1] then return 0 end
redis.call('DEL', KEYS[1])
redis.call('SREM', KEYS[2], KEYS[1])
redis.call('PUBLISH', ARGV[4], table.concat({'D', ARGV[1], ARGV[2], ARGV[3]}, '\t'))
return 1
)lua";

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) out.push_back(part);
  // getline yields nothing after a final separator, so the empty last field is added by hand;
  // onMessage depends on the exact field count.
  if (!s.empty() && s.back() == sep) out.push_back("");
  return out;
}

bool toNumber(const std::string& s, unsigned long& out) {
  // Nine digits at most keep the value under 1,000,000,000, so stoul cannot overflow. Signs,
  // spaces and empty text are refused.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoul(s);
  return true;
}

// A room as the fields of its hash (or of a published line) give it; nothing for a bad field.
std::optional<net::RemoteRoom> parseRoom(const std::string& address, const std::string& name,
                                         const std::string& players, const std::string& max, const std::string& open,
                                         const std::string& listed, const std::string& active) {
  unsigned long p = 0, m = 0, a = 0;
  // Both counts must fit the uint8_t fields of RoomInfo: 255 passes, 256 drops the room instead of
  // wrapping to 0.
  if (name.empty() || address.empty() || !toNumber(players, p) || !toNumber(max, m) || !toNumber(active, a) ||
      p > 255 || m > 255)
    return std::nullopt;
  net::RemoteRoom r;
  r.info = {name, static_cast<uint8_t>(p), static_cast<uint8_t>(m), open == "1", listed == "1"};
  r.activePlayers = static_cast<uint32_t>(a);
  r.address = address;
  return r;
}

// A steady clock, so that setting the system time neither delays nor hurries the heartbeats.
double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RedisDirectory::RedisDirectory(DirectoryOptions options, Logger log) : o_(std::move(options)), log_(std::move(log)) {
  std::random_device rd;
  std::ostringstream id;
  id << std::hex << rd() << rd();
  node_ = id.str();
  // The TTL spans three heartbeats, so a single late one does not drop the node: a 2 s heartbeat
  // gives 6000 ms. It never goes below 100 ms.
  ttlMs_ = std::max(100.0, o_.heartbeatSeconds * 3 * 1000);
  if (pipe(wakeFds_) == 0) {
    // Neither end may block: the drain loops read until the pipe is empty, and wake must return
    // even when it is full.
    fcntl(wakeFds_[0], F_SETFL, O_NONBLOCK);
    fcntl(wakeFds_[1], F_SETFL, O_NONBLOCK);
  }
  // Started last, because run uses the node id, the TTL and the pipe at once.
  thread_ = std::thread([this] { run(); });
}

// The flag is set before the wake so that the thread sees it when its poll returns. Only after the
// join may leave use cmd_ and own_, which have no lock.
RedisDirectory::~RedisDirectory() {
  stopping_ = true;
  wake();
  if (thread_.joinable()) thread_.join();
  leave();
  for (int fd : wakeFds_)
    if (fd >= 0) ::close(fd);
}

// ---------------------------------------------------------------- the server's thread

void RedisDirectory::push(Op op) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ops_.push_back(std::move(op));
  }
  // Woken after the lock is released, so the other thread does not run straight into a held mutex.
  wake();
}

void RedisDirectory::wake() {
  char b = 1;
  // A failed write on a full pipe does no harm: the bytes already in it will end the poll.
  if (wakeFds_[1] >= 0) (void)!write(wakeFds_[1], &b, 1);
}

// Returns at once; the outcome turns up later in answers() under the same ticket.
void RedisDirectory::claim(uint64_t ticket, const std::string& appVersion, const net::RoomInfo& room,
                           uint32_t activePlayers) {
  push({Op::Kind::Claim, ticket, appVersion, room, activePlayers});
}

void RedisDirectory::roomChanged(const std::string& appVersion, const net::RoomInfo& room, uint32_t activePlayers) {
  push({Op::Kind::Change, 0, appVersion, room, activePlayers});
}

void RedisDirectory::roomClosed(const std::string& appVersion, const std::string& name) {
  // Only the name is needed, since a close looks the room up by version and name.
  Op op{Op::Kind::Close, 0, appVersion, {}, 0};
  op.room.name = name;
  push(std::move(op));
}

std::vector<net::ClaimAnswer> RedisDirectory::answers() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<net::ClaimAnswer> out;
  // The swap hands each answer out once and leaves the queue empty.
  out.swap(answers_);
  return out;
}

std::vector<net::RemoteRoom> RedisDirectory::otherRooms(const std::string& appVersion) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<net::RemoteRoom> out;
  // Keys sort by version first, so the rooms of one version lie side by side and the walk ends at
  // the first key of another.
  for (auto it = others_.lower_bound({appVersion, ""}); it != others_.end() && it->first.first == appVersion; ++it)
    out.push_back(it->second.room);
  return out;
}

std::optional<net::RemoteRoom> RedisDirectory::otherRoom(const std::string& appVersion, const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = others_.find({appVersion, name});
  if (it == others_.end()) return std::nullopt;
  return it->second.room;
}

// Gives the address of a less loaded server, or nothing when the room should be made here. With 10
// players in 2 rooms here, a node with 10 players in 1 room wins, while one with 10 in 2 only ties
// and the room stays.
std::optional<std::string> RedisDirectory::placeRoom(uint32_t ownPlayers, uint32_t ownRooms) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Every other known node starts at zero, so a server without rooms can be chosen too.
  std::map<std::string, std::pair<uint32_t, uint32_t>> load;  // node -> players, rooms
  for (auto& [id, address] : nodes_)
    if (id != node_) load[id] = {0, 0};
  for (auto& [key, r] : others_) {
    auto it = load.find(r.node);
    // A room whose node is unknown is not counted, as there is no address to send anyone to.
    if (it == load.end()) continue;
    it->second.first += r.room.activePlayers;
    it->second.second += 1;
  }
  // Fewest players, then fewest rooms; this server wins a tie.
  std::pair<uint32_t, uint32_t> best{ownPlayers, ownRooms};
  std::optional<std::string> where;
  for (auto& [id, l] : load)
    if (l < best) {
      best = l;
      where = nodes_.at(id);
    }
  return where;
}

// Limits how often the list is pushed. A change that comes too early stays flagged and is reported
// by the first call after listPushSeconds have passed, so several changes merge into one push.
bool RedisDirectory::takeListChanged() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto now = std::chrono::steady_clock::now();
  if (!listChanged_ || now - lastPush_ < std::chrono::duration<double>(o_.listPushSeconds)) return false;
  listChanged_ = false;
  lastPush_ = now;
  return true;
}

void RedisDirectory::markChanged() { listChanged_ = true; }  // with mutex_ held

// ---------------------------------------------------------------- the directory's thread

void RedisDirectory::run() {
  // Failed attempts wait 0.2, 0.4, 0.8, 1.6 and then 2 seconds; a success starts over at 0.2.
  double backoff = 0.2;
  double nextBeat = 0, nextResync = 0;
  while (!stopping_) {
    double now = secondsNow();
    if (!cmd_) {
      if (connectAll()) {
        backoff = 0.2;
        nextBeat = now + o_.heartbeatSeconds;
        nextResync = now + o_.resyncSeconds;
      } else {
        std::deque<Op> ops;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          ops.swap(ops_);
        }
        handleOps(ops);  // answers claims: no; keeps this server's rooms for the next connection
        pollfd p{wakeFds_[0], POLLIN, 0};
        // Waiting on the pipe instead of sleeping lets a new operation or the shutdown cut the
        // pause short.
        poll(&p, 1, static_cast<int>(backoff * 1000));
        char b[64];
        // Emptied completely, or the leftover bytes would end the next poll at once.
        while (read(wakeFds_[0], b, sizeof b) > 0) {
        }
        backoff = std::min(backoff * 2, 2.0);
        continue;
      }
    }
    std::deque<Op> ops;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The whole queue is taken under the lock and handled without it, so a slow Redis does not
      // hold up the server's thread.
      ops.swap(ops_);
    }
    if (!handleOps(ops)) {
      disconnectAll(cmd_ ? cmd_->error() : "lost");
      continue;
    }
    now = secondsNow();
    if (now >= nextBeat) {
      nextBeat = now + o_.heartbeatSeconds;
      if (!heartbeat() || !refreshNodes()) {
        disconnectAll(cmd_->error());
        continue;
      }
    }
    // Redis does not keep published messages for absent subscribers, so a full read now and then
    // corrects what was missed.
    if (now >= nextResync) {
      nextResync = now + o_.resyncSeconds;
      if (!resync()) {
        disconnectAll(cmd_->error());
        continue;
      }
    }
    // Sleeps until the next heartbeat, but one second at most: due in 0.4 s gives about 400 ms,
    // due in 3 s gives 1000, overdue gives 0.
    int waitMs = std::clamp(static_cast<int>((nextBeat - secondsNow()) * 1000), 0, 1000);
    pollfd fds[2] = {{wakeFds_[0], POLLIN, 0}, {sub_->fd(), POLLIN, 0}};
    if (poll(fds, 2, waitMs) < 0) continue;
    if (fds[0].revents) {
      char b[64];
      while (read(wakeFds_[0], b, sizeof b) > 0) {
      }
    }
    if (fds[1].revents) {
      std::vector<RedisReply> messages;
      bool ok = sub_->readPending(messages);
      // A delivery is an array of "message", channel and payload; anything else, such as a
      // subscribe confirmation, is skipped.
      for (auto& m : messages)
        if (m.type == RedisReply::Type::Array && m.elements.size() == 3 && m.elements[0].text == "message")
          onMessage(m.elements[2].text);
      if (!ok) disconnectAll("the subscription: " + sub_->error());
    }
  }
}

// Uses two connections because a subscribed one is kept for receiving messages. Either all steps
// succeed or both are dropped and run tries again later.
bool RedisDirectory::connectAll() {
  std::string error;
  cmd_ = RedisConnection::connect(o_.host, o_.port, o_.timeoutMs, error);
  if (cmd_) sub_ = RedisConnection::connect(o_.host, o_.port, o_.timeoutMs, error);
  if (!cmd_ || !sub_) {
    cmd_.reset();
    sub_.reset();
    return false;
  }
  RedisReply r;
  // Subscribed before the full read below, so that changes published meanwhile wait in the socket
  // instead of being lost between the two.
  bool ok = sub_->command({"SUBSCRIBE", kChannel}, r) && !r.isError();
  ok = ok && cmd_->command({"SCRIPT", "LOAD", kPutScript}, r) && !r.isError();
  // EVALSHA names a script by this hash. Both are loaded on every connection, since a restarted
  // Redis no longer has them.
  putSha_ = r.text;
  ok = ok && cmd_->command({"SCRIPT", "LOAD", kCloseScript}, r) && !r.isError();
  closeSha_ = r.text;
  ok = ok && heartbeat();
  // Told at once, so that the others place rooms here before their next heartbeat.
  ok = ok && cmd_->command({"PUBLISH", kChannel, "N\t" + node_ + "\t" + o_.publicAddress}, r);
  if (ok) {
    // Back after a loss (Redis restarted, say): this server's rooms go in again.
    for (auto& [key, room] : own_) putRoom(key, room);
    std::vector<RedisReply> replies;
    ok = cmd_->flush(replies);
    size_t i = 0;
    // Walks own_ in the same order as the loop that queued the rooms, so reply i belongs to the
    // i-th room. A 0 from the script means that another node holds the name.
    for (auto& [key, room] : own_) {
      if (ok && i < replies.size() && replies[i].integer == 0 && !room.lost) {
        room.lost = true;
        log_("directory: the room '" + key.second + "' is held by another server now; it goes on here, unlisted");
      }
      ++i;
    }
  }
  // The nodes come first, because resync drops rooms whose node is not in nodes_.
  ok = ok && refreshNodes() && resync();
  if (!ok) {
    std::string why = cmd_ && cmd_->broken() ? cmd_->error() : (r.isError() ? r.text : "no answer");
    cmd_.reset();
    sub_.reset();
    log_("directory: cannot register at redis " + o_.host + ":" + std::to_string(o_.port) + ": " + why);
    return false;
  }
  reachable_ = true;
  log_("directory: registered at redis " + o_.host + ":" + std::to_string(o_.port) + " as node " + node_ + " (" +
       o_.publicAddress + ")");
  return true;
}

void RedisDirectory::disconnectAll(const std::string& why) {
  cmd_.reset();
  sub_.reset();
  // reachable_ is set only after a full registration, so the loss is logged once and not at each
  // retry.
  if (reachable_) log_("directory: lost redis (" + why + "); this server's rooms go on, retrying");
  reachable_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  // The other servers' rooms cannot be vouched for until the directory is back.
  if (!others_.empty()) markChanged();
  others_.clear();
  nodes_.clear();
}

// Only queues the script call; the caller must flush. The order of the words has to match KEYS and
// ARGV in kPutScript. The reply is 1 when this node holds the room and 0 when another does.
void RedisDirectory::putRoom(const RoomKey& key, const OwnRoom& r) {
  cmd_->append({"EVALSHA", putSha_, "2", roomKey(key.first, key.second), kRooms, node_,
                std::to_string(static_cast<long long>(ttlMs_)), o_.publicAddress, key.first, key.second,
                std::to_string(r.room.players), std::to_string(r.room.maxPlayers), r.room.open ? "1" : "0",
                r.room.listed ? "1" : "0", std::to_string(r.active), kChannel});
}

// Works in two passes: the first queues a command per operation and updates own_, the second
// matches the replies after a single flush. Without a connection it still records changes and
// closes and turns claims down. False means the connection failed.
bool RedisDirectory::handleOps(std::deque<Op>& ops) {
  if (ops.empty()) return true;
  // Gets one entry per queued command, in the same order, since replies are matched by index. The
  // pointers hold because ops is not altered here.
  std::vector<const Op*> sent;
  std::vector<net::ClaimAnswer> answers;
  for (const Op& op : ops) {
    RoomKey key{op.appVersion, op.room.name};
    if (op.kind == Op::Kind::Close) {
      // Forgotten before any reply, so a later connection will not register the closed room again.
      own_.erase(key);
      if (cmd_) cmd_->append({"EVALSHA", closeSha_, "2", roomKey(key.first, key.second), kRooms, node_, key.first,
                              key.second, kChannel});
    } else if (op.kind == Op::Kind::Change) {
      auto it = own_.find(key);
      if (it == own_.end()) continue;  // closed since
      // Stored even while offline or lost, so connectAll registers the latest state.
      it->second.room = op.room;
      it->second.active = op.active;
      if (cmd_ && !it->second.lost) putRoom(key, it->second);
      else continue;
    } else {
      if (!cmd_) {
        answers.push_back({op.ticket, false, "cannot be reached"});
        continue;
      }
      // Sent from a temporary: the room enters own_ only once the claim is granted.
      putRoom(key, OwnRoom{op.room, op.active, false});
    }
    if (cmd_) sent.push_back(&op);
  }
  std::vector<RedisReply> replies;
  bool ok = !cmd_ || cmd_->flush(replies);
  for (size_t i = 0; i < sent.size(); ++i) {
    const Op& op = *sent[i];
    RoomKey key{op.appVersion, op.room.name};
    bool granted = ok && i < replies.size() && replies[i].type == RedisReply::Type::Integer && replies[i].integer == 1;
    if (op.kind == Op::Kind::Claim) {
      // A broken connection gives "lost", a Redis error its own text, and a plain refusal by the
      // script "taken".
      std::string why = granted ? "" : !ok ? "lost" : replies[i].isError() ? replies[i].text : "taken";
      if (granted) own_[key] = OwnRoom{op.room, op.active, false};
      answers.push_back({op.ticket, granted, why});
    } else if (op.kind == Op::Kind::Change && ok && !granted) {
      // Looked up again because a close later in the same batch may have removed the room already.
      auto it = own_.find(key);
      if (it != own_.end() && !it->second.lost) {
        // From here on the heartbeat, changes and leave pass the room over, as its name belongs to
        // another node.
        it->second.lost = true;
        log_("directory: the room '" + key.second + "' is held by another server now; it goes on here, unlisted");
      }
    }
  }
  if (!answers.empty()) {
    // Reached after a failed flush as well, so the claims in the batch still get their answers.
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& a : answers) answers_.push_back(std::move(a));
  }
  return ok;
}

bool RedisDirectory::heartbeat() {
  uint32_t players = 0, rooms = 0;
  for (auto& [key, r] : own_)
    if (!r.lost) players += r.active, ++rooms;
  std::string ttl = std::to_string(static_cast<long long>(ttlMs_));
  // Writes the whole node entry each time, so one that has expired, or whose id another server has
  // pruned from the set, comes back by itself.
  cmd_->append({"HSET", nodeKey(node_), "address", o_.publicAddress, "players", std::to_string(players), "rooms",
                std::to_string(rooms)});
  cmd_->append({"PEXPIRE", nodeKey(node_), ttl});
  cmd_->append({"SADD", kNodes, node_});
  std::vector<const RoomKey*> keys;
  for (auto& [key, r] : own_)
    if (!r.lost) {
      cmd_->append({"PEXPIRE", roomKey(key.first, key.second), ttl});
      keys.push_back(&key);
    }
  std::vector<RedisReply> replies;
  if (!cmd_->flush(replies)) return false;
  // A room hash that expired meanwhile (this thread was held up past the TTL) goes in again.
  bool again = false;
  // The first three replies belong to HSET, PEXPIRE and SADD, so room i has reply 3 + i: the
  // second room (i = 1) is at index 4. PEXPIRE answers 0 when the key no longer exists.
  for (size_t i = 0; i < keys.size(); ++i)
    if (replies.size() > 3 + i && replies[3 + i].integer == 0) {
      putRoom(*keys[i], own_.at(*keys[i]));
      again = true;
    }
  return !again || cmd_->flush(replies);
}

bool RedisDirectory::refreshNodes() {
  RedisReply members;
  if (!cmd_->command({"SMEMBERS", kNodes}, members)) return false;
  std::vector<std::string> ids;
  for (auto& m : members.elements) ids.push_back(m.text);
  for (auto& id : ids) cmd_->append({"HGET", nodeKey(id), "address"});
  std::vector<RedisReply> replies;
  if (!cmd_->flush(replies)) return false;
  std::map<std::string, std::string> live;
  std::vector<std::string> dead;
  for (size_t i = 0; i < ids.size() && i < replies.size(); ++i) {
    // The set still lists a node whose hash has expired; without an address it counts as dead and
    // is pruned.
    if (replies[i].type == RedisReply::Type::String) live[ids[i]] = replies[i].text;
    else dead.push_back(ids[i]);
  }
  for (auto& id : dead) cmd_->append({"SREM", kNodes, id});
  if (!dead.empty() && !cmd_->flush(replies)) return false;
  // Locked only now, after the last exchange with Redis, so the server's thread waits for memory
  // work alone.
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<std::string, size_t> gone;
  for (auto it = others_.begin(); it != others_.end();) {
    if (!live.count(it->second.node)) {
      // Counted per node, so a server's departure gives one log line however many rooms it had.
      ++gone[it->second.node];
      it = others_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [id, n] : gone) {
    auto known = nodes_.find(id);
    log_("directory: node " + id + (known != nodes_.end() ? " (" + known->second + ")" : std::string()) +
         " is gone: its " + std::to_string(n) + " rooms leave the list");
  }
  if (!gone.empty()) markChanged();
  // Compared with the old map before it is replaced below, which is how newcomers are told from
  // known nodes.
  for (auto& [id, address] : live)
    if (id != node_ && !nodes_.count(id)) log_("directory: node " + id + " (" + address + ") is here");
  nodes_ = std::move(live);
  return true;
}

bool RedisDirectory::resync() {
  RedisReply members;
  if (!cmd_->command({"SMEMBERS", kRooms}, members)) return false;
  std::vector<std::string> keys;
  for (auto& m : members.elements) keys.push_back(m.text);
  for (auto& k : keys) cmd_->append({"HGETALL", k});
  std::vector<RedisReply> replies;
  if (!cmd_->flush(replies)) return false;
  std::map<RoomKey, CachedRoom> fresh;
  std::vector<std::string> stale;
  for (size_t i = 0; i < keys.size() && i < replies.size(); ++i) {
    std::map<std::string, std::string> f;
    auto& e = replies[i].elements;
    // HGETALL comes as a flat list of names and values: node, a1, open, 1 becomes node=a1 and
    // open=1.
    for (size_t k = 0; k + 1 < e.size(); k += 2) f[e[k].text] = e[k + 1].text;
    if (f.empty()) {
      stale.push_back(keys[i]);  // expired: its server died
      continue;
    }
    // own_ is the authority for this server's rooms, so they stay out of the cache.
    if (f["node"] == node_) continue;
    // A missing field reads as empty text, and parseRoom refuses the room if its name, address or
    // a number is empty.
    if (auto r = parseRoom(f["server"], f["name"], f["players"], f["max"], f["open"], f["listed"], f["active"]))
      fresh[{f["version"], f["name"]}] = CachedRoom{f["node"], *r};
  }
  for (auto& k : stale) cmd_->append({"SREM", kRooms, k});
  if (!stale.empty() && !cmd_->flush(replies)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // A room hash can outlast its node's entry; without a live node the room is not offered.
  for (auto it = fresh.begin(); it != fresh.end();)
    it = nodes_.count(it->second.node) ? std::next(it) : fresh.erase(it);
  // Replacing the whole map also removes rooms whose closing message never arrived.
  others_ = std::move(fresh);
  markChanged();
  return true;
}

// Applies one published line: U for a room put, N for a node arriving, D for a room closed. The
// channel also returns this node's own messages, which are ignored, as is any line with the wrong
// number of fields.
void RedisDirectory::onMessage(const std::string& payload) {
  auto f = split(payload, '\t');
  std::lock_guard<std::mutex> lock(mutex_);
  if (f.size() == 10 && f[0] == "U" && f[1] != node_) {
    auto r = parseRoom(f[2], f[4], f[5], f[6], f[7], f[8], f[9]);
    if (!r) return;
    others_[{f[3], f[4]}] = CachedRoom{f[1], *r};
    // A room message can be the first sign of a new node. Recording its address now lets placeRoom
    // choose it before the next refresh.
    if (nodes_.emplace(f[1], f[2]).second) log_("directory: node " + f[1] + " (" + f[2] + ") is here");
    markChanged();
  } else if (f.size() == 3 && f[0] == "N" && f[1] != node_) {
    if (nodes_.emplace(f[1], f[2]).second) log_("directory: node " + f[1] + " (" + f[2] + ") is here");
  } else if (f.size() == 4 && f[0] == "D" && f[1] != node_) {
    auto it = others_.find({f[2], f[3]});
    // The sender must still be the recorded holder: a late close from the old node must not remove
    // a room that another has since taken.
    if (it != others_.end() && it->second.node == f[1]) {
      others_.erase(it);
      markChanged();
    }
  }
}

// Frees the names and the node entry at once instead of leaving them to expire. Without a
// connection nothing is sent, and the TTL does the job.
void RedisDirectory::leave() {
  if (!cmd_) return;
  for (auto& [key, r] : own_)
    if (!r.lost)
      cmd_->append({"EVALSHA", closeSha_, "2", roomKey(key.first, key.second), kRooms, node_, key.first, key.second,
                    kChannel});
  cmd_->append({"DEL", nodeKey(node_)});
  cmd_->append({"SREM", kNodes, node_});
  std::vector<RedisReply> replies;
  // The result does not matter at shutdown, since hashes that remain run out with their TTL.
  cmd_->flush(replies);
  own_.clear();
}

}  // namespace outpost::directory
