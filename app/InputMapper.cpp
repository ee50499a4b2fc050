/*
 * Folds touches, mouse and keys into numbered fingers and passes them on through send, which keeps
 * a finger's start and end paired. The sources share the maps of pressed state and last position,
 * so the release of a key or button can end its finger where it last was. Look-side movement piles
 * up between frames until applyAxes turns it into an axis value.
 */
#include "app/InputMapper.h"

#include "engine/ui/RectTransform.h"

namespace outpost::app {

void InputMapper::send(int id, TouchPhase phase, Vec2 pos) {
  auto* input = world_.system<InputSystem>();
  if (!input) return;
  const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
  bool& isDown = down_[id];
  // An end at exactly (0, 0) counts as having no position and takes the last one sent; releaseAll
  // relies on this for the left button's finger.
  if (ending && pos.x == 0 && pos.y == 0) pos = last_[id];
  if (phase == TouchPhase::Began) lookSide_[id] = pos.x > float(w_ / 2);
  else if (isDown && lookSide_[id]) lookDelta_ += pos - last_[id];
  // Updated after the drag is added, since the difference needs the previous position.
  if (!ending) last_[id] = pos;
  // Never leave the game a finger that moves without having begun, or ends twice.
  if (phase == TouchPhase::Began) {
    if (isDown) input->setFinger(id, TouchPhase::Ended, pos);
    isDown = true;
  } else if (ending) {
    if (!isDown) return;
    isDown = false;
  } else if (!isDown) {
    return;
  }
  input->setFinger(id, phase, pos);
}

void InputMapper::touch(long long deviceFinger, TouchPhase phase, Vec2 pos) {
  auto it = deviceFingers_.find(deviceFinger);
  int id;
  if (it != deviceFingers_.end()) {
    id = it->second;
  } else {
    if (phase != TouchPhase::Began) return;
    // The lowest free id from 1 up, skipping the ids the desktop controls use.
    id = 1;
    for (bool taken = true; taken;) {
      // With ids 1 to 10 in use, 11 to 19 are passed over and the next touch gets 20.
      taken = (id >= kWalkFinger && id <= kLastKeyFinger);
      for (auto& [dev, used] : deviceFingers_) taken = taken || used == id;
      if (taken) ++id;
    }
    deviceFingers_[deviceFinger] = id;
  }
  send(id, phase, pos);
  if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) deviceFingers_.erase(deviceFinger);
}

void InputMapper::finger(int id, TouchPhase phase, Vec2 pos) { send(id, phase, pos); }

void InputMapper::mouseButton(int button, bool down, Vec2 pos) {
  if (auto* input = world_.system<InputSystem>())
    input->setMouse(pos, button == 1 ? down : input->mouseButton(1), button == 3 ? down : input->mouseButton(3));
  if (button == 1) {
    leftDown_ = down;
    send(kMouseFinger, down ? TouchPhase::Began : TouchPhase::Ended, pos);
  } else if (button == 3) {
    rightDrag_ = down;
    if (down) {
      rightStartMouse_ = pos;
      // The look finger starts at its anchor wherever the pointer is, so a right drag begun on the
      // left still counts as look. On a 1280 x 720 screen the anchor is (960, 360), and moving the
      // pointer 30 pixels right puts the finger at (990, 360).
      lookPos_ = lookAnchor();
      send(kLookFinger, TouchPhase::Began, lookPos_);
    } else {
      send(kLookFinger, TouchPhase::Ended, lookPos_);
    }
  }
}

void InputMapper::mouseMove(Vec2 pos) {
  if (auto* input = world_.system<InputSystem>()) input->setMouse(pos, input->mouseButton(1), input->mouseButton(3));
  if (leftDown_) send(kMouseFinger, TouchPhase::Moved, pos);
  if (rightDrag_) {
    lookPos_ = lookAnchor() + (pos - rightStartMouse_);
    send(kLookFinger, TouchPhase::Moved, lookPos_);
  }
}

void InputMapper::updateWalk() {
  Vec2 dir{float(walkKeys_[3]) - float(walkKeys_[1]), float(walkKeys_[0]) - float(walkKeys_[2])};
  const bool any = walkKeys_[0] || walkKeys_[1] || walkKeys_[2] || walkKeys_[3];
  const bool held = down_[kWalkFinger];
  if (!any) {
    if (held) send(kWalkFinger, TouchPhase::Ended, walkAnchor());
    return;
  }
  if (!held) send(kWalkFinger, TouchPhase::Began, walkAnchor());
  float len = dir.length();
  // Normalised so that a diagonal deflects no further than a single key: W and D give (1, 1), then
  // about (57, 57). Opposite keys cancel to length 0, which skips the division and rests the
  // finger on the anchor.
  Vec2 offset = len > 0 ? dir / len * kWalkRadius : Vec2{};
  send(kWalkFinger, TouchPhase::Moved, walkAnchor() + offset);
}

bool InputMapper::key(const std::string& name, bool down) {
  static const char* walk[4] = {"w", "a", "s", "d"};
  for (int i = 0; i < 4; ++i)
    if (name == walk[i]) {
      if (walkKeys_[i] == down) return true;  // key repeat
      walkKeys_[i] = down;
      updateWalk();
      return true;
    }
  for (const auto& b : kKeyBindings) {
    if (name != b.key) continue;
    if (b.action == KeyAction::Hold) {
      // The down_ test filters key repeat. The release below uses the stored position, so it gets
      // through even if the button has since been hidden.
      if (down && !down_[b.finger]) {
        Vec2 c;
        if (elementCenter(b.path, c)) send(b.finger, TouchPhase::Began, c);
      } else if (!down) {
        send(b.finger, TouchPhase::Ended, last_[b.finger]);
      }
    } else if (down) {
      Vec2 c;
      if (elementCenter(b.path, c)) {
        send(b.finger, TouchPhase::Began, c);
        send(b.finger, TouchPhase::Ended, c);
      }
    }
    return true;
  }
  return false;
}

void InputMapper::releaseAll() {
  for (bool& k : walkKeys_) k = false;
  // Runs after the keys are cleared, so it sees none held and ends the walking finger.
  updateWalk();
  if (rightDrag_) mouseButton(3, false, rightStartMouse_);
  if (leftDown_) mouseButton(1, false, {});
  for (auto& [id, isDown] : down_)
    if (isDown) {
      if (auto* input = world_.system<InputSystem>()) input->setFinger(id, TouchPhase::Canceled, last_[id]);
      isDown = false;
    }
  // A finger still on the glass is ignored from here until it begins again.
  deviceFingers_.clear();
}

void InputMapper::applyAxes() {
  auto* input = world_.system<InputSystem>();
  if (!input) return;
  input->setAxis("Mouse X", 0);
  // The orbit camera swings about its right axis by +"Mouse Y", which carries it up over the
  // target and so tilts the view down. A finger dragged up must tilt the view up, as the
  // first-person look does, so the axis runs against the drag.
  input->setAxis("Mouse Y", -lookDelta_.y * kAxisPerPixel);
  // Cleared once used, or the same drag would tilt the view again next frame.
  lookDelta_ = {};
}

bool InputMapper::elementCenter(const std::string& path, Vec2& out) {
  GameObject* o = world_.findPath(path);
  RectTransform* rt = o && o->activeInHierarchy() ? o->getComponent<RectTransform>() : nullptr;
  if (!rt) {
    if (!warned_[path]) world_.log().warning("input: no active UI element " + path + " for its key");
    warned_[path] = true;
    return false;
  }
  out = rt->screenRect().center();
  return true;
}

}  // namespace outpost::app
