/*
 * Holds the state of one room in ordered maps. Members are keyed by actor number, creations by a
 * growing serial, and each view id leads to the serial of the creation that holds it. Code that
 * drops a creation must also clear its view ids and their stream sequences, or a reused id would
 * meet old state.
 */
#include "net/Room.h"

#include <algorithm>

namespace outpost::net {

Room::Room(std::string name, std::string appVersion, uint8_t maxPlayers, bool open, bool listed)
    : name_(std::move(name)),
      appVersion_(std::move(appVersion)),
      // Whatever the creator asks, four is the most; zero (no limit asked) means four.
      maxPlayers_(maxPlayers == 0 || maxPlayers > kHardCap ? kHardCap : maxPlayers),
      open_(open),
      listed_(listed) {}

size_t Room::activeCount() const {
  return static_cast<size_t>(std::count_if(members_.begin(), members_.end(), [](auto& m) { return m.second.active; }));
}

std::vector<PlayerInfo> Room::players() const {
  std::vector<PlayerInfo> out;
  for (auto& [actor, m] : members_) out.push_back({actor, m.name, m.active});
  return out;
}

// Does not test the seat limit, so a joiner's caller must ask full() first.
uint16_t Room::addMember(PeerId peer, const std::string& name, uint64_t token) {
  uint16_t actor = nextActor_++;
  members_[actor] = Member{actor, name, peer, true, 0, token};
  return actor;
}

Member* Room::member(uint16_t actor) {
  auto it = members_.find(actor);
  return it == members_.end() ? nullptr : &it->second;
}

Member* Room::memberOfPeer(PeerId peer) {
  for (auto& [a, m] : members_)
    if (m.active && m.peer == peer) return &m;
  return nullptr;
}

Member* Room::inactiveWithToken(uint64_t token) {
  for (auto& [a, m] : members_)
    if (!m.active && m.token == token && token != 0) return &m;
  return nullptr;
}

std::vector<uint32_t> Room::removeMember(uint16_t actor) {
  std::vector<uint32_t> roots;
  for (auto it = creations_.begin(); it != creations_.end();) {
    // Room objects are cached under actor 0 and actors count from 1, so they stay.
    if (it->second.actor == actor) {
      roots.push_back(it->second.creation.viewIds.front());
      for (uint32_t v : it->second.creation.viewIds) {
        viewToCreation_.erase(v);
        streamSeq_.erase(v);
      }
      it = creations_.erase(it);
    } else {
      ++it;
    }
  }
  members_.erase(actor);
  return roots;
}

// The map is ordered by actor, so the first active member has the lowest number. With 1 dropped
// and 3 active, 3 is master until 1 returns. When nobody is active the master becomes 0 and the
// result is false, as there is no one to announce.
bool Room::updateMaster() {
  uint16_t m = 0;
  for (auto& [actor, mem] : members_)
    if (mem.active) {
      m = actor;
      break;
    }
  if (m == master_) return false;
  master_ = m;
  return m != 0;
}

void Room::setLevel(const std::string& level) {
  level_ = level;
  creations_.clear();
  viewToCreation_.clear();
  streamSeq_.clear();
}

std::optional<uint16_t> Room::ownerOf(uint32_t viewId) const {
  // Any id from 1 to 999 gets the master as owner, even when no creation holds it. A caller that
  // needs the object to exist must also ask viewInUse.
  if (viewId > 0 && viewId < kViewsPerActor) return master_;
  auto it = viewToCreation_.find(viewId);
  if (it == viewToCreation_.end()) return std::nullopt;
  return creations_.at(it->second).actor;
}

void Room::cacheCreation(uint16_t actor, const Create& c) {
  uint64_t serial = nextSerial_++;
  creations_[serial] = CachedCreation{actor, c};
  for (uint32_t v : c.viewIds) viewToCreation_[v] = serial;
}

bool Room::dropCreation(uint32_t viewId) {
  auto it = viewToCreation_.find(viewId);
  if (it == viewToCreation_.end()) return false;
  auto c = creations_.find(it->second);
  // One view takes its whole creation along: dropping 2002 of a creation with 2001 and 2002 frees
  // both.
  for (uint32_t v : c->second.creation.viewIds) {
    viewToCreation_.erase(v);
    streamSeq_.erase(v);
  }
  creations_.erase(c);
  return true;
}

std::vector<const CachedCreation*> Room::creations() const {
  std::vector<const CachedCreation*> out;
  for (auto& [serial, c] : creations_) out.push_back(&c);
  return out;
}

// The first number is taken whatever it is. After 7, both 7 and 5 are refused and 9 is taken, so
// gaps are allowed.
bool Room::acceptStreamSequence(uint32_t viewId, uint32_t seq) {
  auto [it, fresh] = streamSeq_.emplace(viewId, seq);
  if (fresh) return true;
  if (seq <= it->second) return false;
  it->second = seq;
  return true;
}

}  // namespace outpost::net
