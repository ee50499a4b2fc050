#pragma once
// What a player (state machine, clip player, audio source) was asked to play, in order.
// Tests read the whole record; the console reads what is new since its last query. The
// record keeps the most recent entries only, so that an hour of play does not grow it
// without bound.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace outpost {

template <class E>
class PlayHistory {
 public:
  static constexpr size_t kCapacity = 512;

  void record(E e) {
    entries_.push_back(std::move(e));
    ++unread_;
    if (entries_.size() > kCapacity) entries_.pop_front();
  }
  // The kept entries, oldest first.
  std::vector<E> all() const { return {entries_.begin(), entries_.end()}; }
  // Entries recorded since the previous call (those still kept).
  std::vector<E> takeUnread() {
    const size_t n = std::min(unread_, entries_.size());
    unread_ = 0;
    return {entries_.end() - static_cast<std::ptrdiff_t>(n), entries_.end()};
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const E& back() const { return entries_.back(); }

 private:
  std::deque<E> entries_;
  size_t unread_ = 0;
};

}  // namespace outpost
