/*
 * Turns finger commands into the list of touches the game reads for one frame. setFinger queues
 * commands per finger; frame acts only in the Input phase, takes at most one command from each
 * queue and rebuilds touches_, which getTouch and getAxis then read. References into touches_
 * therefore hold only until the next Input phase.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace outpost {

const char* touchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  return "?";
}

bool parseTouchPhase(const std::string& name, TouchPhase& out) {
  std::string n = name;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  // Both spellings of the cancelled phase are accepted, and out keeps its old value when nothing
  // matches.
  static const std::pair<const char*, TouchPhase> table[] = {
      {"began", TouchPhase::Began},           {"moved", TouchPhase::Moved},   {"stationary", TouchPhase::Stationary},
      {"ended", TouchPhase::Ended},           {"canceled", TouchPhase::Canceled}, {"cancelled", TouchPhase::Canceled}};
  for (const auto& [s, p] : table)
    if (n == s) {
      out = p;
      return true;
    }
  return false;
}

void InputSystem::setFinger(int id, TouchPhase phase, Vec2 pos) {
  auto it = std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
  if (it == fingers_.end()) {
    fingers_.push_back(Finger{});
    it = fingers_.end() - 1;
    it->id = id;
  }
  auto& q = it->queue;
  // Only the tail of the queue is merged, so Began and Ended keep frames of their own: Began,
  // Moved to 5, Moved to 9 leaves Began and a single Moved to 9.
  if (!q.empty() && (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) &&
      (q.back().phase == TouchPhase::Moved || q.back().phase == TouchPhase::Stationary)) {
    // Merge: the later position wins, and a move stays a move.
    q.back().position = pos;
    if (phase == TouchPhase::Moved) q.back().phase = TouchPhase::Moved;
    return;
  }
  q.push_back({phase, pos});
}

void InputSystem::frame(FramePhase phase, float) {
  if (phase != FramePhase::Input) return;
  touches_.clear();
  std::vector<int> gone;
  for (Finger& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    if (f.queue.empty()) {
      if (!f.reported) continue;  // nothing to show yet
      t.phase = TouchPhase::Stationary;
      t.position = f.position;
    } else {
      Command c = f.queue.front();
      f.queue.pop_front();
      t.phase = c.phase;
      t.position = c.position;
      // A new touch has no history; anything else moves from where the game last saw it.
      if (c.phase != TouchPhase::Began && f.reported) t.deltaPosition = c.position - f.position;
      f.position = c.position;
      f.reported = true;
      if ((c.phase == TouchPhase::Ended || c.phase == TouchPhase::Canceled)) {
        // Without this reset, a new touch already queued under the same id would count as seen.
        // The finger stays while commands remain, or they would be lost with it.
        f.reported = false;
        if (f.queue.empty()) gone.push_back(f.id);
      }
    }
    touches_.push_back(t);
  }
  // Removal waits until the loop is over, since erasing inside it would invalidate the iteration.
  std::erase_if(fingers_, [&](const Finger& f) { return std::find(gone.begin(), gone.end(), f.id) != gone.end(); });
}

const Touch& InputSystem::getTouch(int i) const {
  if (i < 0 || i >= touchCount())
    throw std::out_of_range("touch " + std::to_string(i) + " of " + std::to_string(touchCount()));
  return touches_[static_cast<size_t>(i)];
}

float InputSystem::getAxis(const std::string& name) const {
  auto it = axes_.find(name);
  if (it != axes_.end()) return it->second;
  if (name == "Mouse X") return touches_.empty() ? 0.0f : touches_[0].deltaPosition.x * 0.1f;
  if (name == "Mouse Y") return touches_.empty() ? 0.0f : touches_[0].deltaPosition.y * 0.1f;
  // Looking up a new name inserts false, so each unknown axis warns once per InputSystem and not
  // once per frame.
  if (!warnedAxes_[name]) {
    warnedAxes_[name] = true;
    world_.log().warning("input axis '" + name + "' is not set up; it reads 0");
  }
  return 0.0f;
}

}  // namespace outpost
