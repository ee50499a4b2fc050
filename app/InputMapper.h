#pragma once
// Desktop and touch input turned into the game's fingers. A phone has only touches, so the
// desktop stands in for them:
//   left mouse button            a finger (id 0) where the pointer is
//   W A S D                      a finger (id 11) holding the walking joystick in the left half
//   right mouse button + drag    a finger (id 12) dragging in the right half: the look
//   keys of kKeyBindings         a finger on that on-screen button (pressed and held, or tapped)
// The pointer axes "Mouse X"/"Mouse Y" follow only fingers that began in the right half, the
// look's half: the walking thumb must not swing the camera (see applyAxes).
// Touch-screen fingers keep their own ids from 1 up. Positions are screen pixels, y up.
#include <map>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace outpost::app {

enum class KeyAction { Hold, Click };
struct KeyBinding {
  const char* key;   // key name as SDL_GetKeyName gives it, lower case ("space", "r")
  const char* path;  // the UI element's object path in the scene
  KeyAction action;
  int finger;
};
// The on-screen buttons the keyboard reaches.
inline constexpr KeyBinding kKeyBindings[] = {
    {"space", "/UI/Fire", KeyAction::Hold, 13},
    {"r", "/UI/Reload", KeyAction::Click, 14},
    {"e", "/UI/Take", KeyAction::Click, 15},
    {"escape", "/UI/Pause", KeyAction::Click, 16},
    {"q", "/UI/Ready", KeyAction::Click, 17},
    {"left shift", "/UI/Run", KeyAction::Click, 18},
    {"tab", "/UI/Switch", KeyAction::Click, 19},
};
inline constexpr int kFirstKeyFinger = 13, kLastKeyFinger = 19;

inline constexpr int kMouseFinger = 0;
inline constexpr int kWalkFinger = 11;
inline constexpr int kLookFinger = 12;
inline constexpr float kWalkRadius = 80;  // pixels of joystick deflection for a held key

class InputMapper {
 public:
  explicit InputMapper(World& world) : world_(world) {}

  // Screen size in pixels, for placing the synthetic fingers.
  void setScreen(int w, int h) {
    w_ = w;
    h_ = h;
  }
  // A touch-screen finger; `deviceFinger` is the platform's id.
  void touch(long long deviceFinger, TouchPhase phase, Vec2 pos);
  // A scripted finger with a fixed id.
  void finger(int id, TouchPhase phase, Vec2 pos);
  void mouseButton(int button, bool down, Vec2 pos);  // 1 left, 3 right
  void mouseMove(Vec2 pos);
  // Key by lower-case name; true when the key belongs to the game's controls.
  bool key(const std::string& name, bool down);
  // Everything held goes up (the window lost focus).
  void releaseAll();
  // Once a frame, before the World steps: sets the pointer axes from the drag of the look-side
  // fingers since the last call. "Mouse Y" tilts the orbit camera by the vertical drag (a drag
  // up gives a negative value, which tilts the orbit view up); "Mouse X"
  // stays 0, because the look behaviour already turns the player by the horizontal drag and a
  // second, speed-driven turn of the camera about him would part the view from where he walks.
  void applyAxes();
  static constexpr float kAxisPerPixel = 0.1f;

  // Where the walking finger starts: low in the left half.
  Vec2 walkAnchor() const { return {float(w_) * 0.15f, float(h_) * 0.25f}; }
  Vec2 lookAnchor() const { return {float(w_) * 0.75f, float(h_) * 0.5f}; }

 private:
  void send(int id, TouchPhase phase, Vec2 pos);
  void updateWalk();
  // The centre of the element at `path` on screen; false when it is absent or inactive.
  bool elementCenter(const std::string& path, Vec2& out);

  World& world_;
  int w_ = 1280, h_ = 720;
  std::map<long long, int> deviceFingers_;
  std::map<int, bool> down_;  // finger id -> currently down
  std::map<int, Vec2> last_;  // finger id -> last position sent
  std::map<int, bool> lookSide_;  // finger id -> began in the right half
  Vec2 lookDelta_;                // drag of the look-side fingers since applyAxes
  bool walkKeys_[4] = {};     // w a s d
  bool rightDrag_ = false;
  Vec2 rightStartMouse_, lookPos_;
  bool leftDown_ = false;
  std::map<std::string, bool> warned_;
};

}  // namespace outpost::app
