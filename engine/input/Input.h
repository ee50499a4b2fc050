#pragma once
// Touch input and the pointer axes of one World.
//
// Fingers are fed by the console (`touch`) or the windowed client through setFinger; the
// game reads them once per frame. The finger model, one command consumed per frame:
// - Began is reported for one frame at its position (delta 0), then Stationary each frame;
// - Moved is reported once at the new position, then Stationary;
// - Ended / Canceled are reported once, then the finger is gone;
// - deltaPosition is the change of position since the previous frame.
// Commands given between two frames queue up per finger (Began then Moved before one step
// shows Began in the first frame and Moved in the second); consecutive Moved commands merge
// into one, so a window that reports many motions per frame never lags behind.
//
// Screen positions are pixels, x right, y up, origin at the bottom-left corner; the screen
// size is World::screenWidth/screenHeight.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace outpost {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

const char* touchPhaseName(TouchPhase p);
// "Began", "Moved", ... (case-insensitive); false for an unknown name.
bool parseTouchPhase(const std::string& name, TouchPhase& out);

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;
  Vec2 deltaPosition;
};

class InputSystem : public WorldSystem {
 public:
  explicit InputSystem(World& world) : world_(world) {}

  // ---- feeding (console, window)
  void setFinger(int id, TouchPhase phase, Vec2 pos);
  // An axis value that holds until changed ("Mouse X", "Mouse Y").
  void setAxis(const std::string& name, float value) { axes_[name] = value; }
  // Back to the value derived from the first touch.
  void clearAxis(const std::string& name) { axes_.erase(name); }
  // The desktop pointer and its buttons (1 left, 3 right), fed by the window; a touch screen
  // has none. Only debug aids read it: the game's own controls are the fingers.
  void setMouse(Vec2 position, bool left, bool right) {
    mouse_ = position;
    mouseLeft_ = left;
    mouseRight_ = right;
  }

  // ---- reading (game)
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // The i-th touch of this frame; std::out_of_range for a bad index.
  const Touch& getTouch(int i) const;
  const std::vector<Touch>& touches() const { return touches_; }
  // The value set by setAxis; without one, for "Mouse X"/"Mouse Y" the first touch's delta
  // in pixels times 0.1. Any other unset axis reads 0 (and one warning in the log).
  float getAxis(const std::string& name) const;
  Vec2 mousePosition() const { return mouse_; }
  bool mouseButton(int button) const { return button == 1 ? mouseLeft_ : button == 3 ? mouseRight_ : false; }

  void frame(FramePhase phase, float dt) override;
  void sceneUnloading() override {}

 private:
  struct Command {
    TouchPhase phase;
    Vec2 position;
  };
  struct Finger {
    int id = 0;
    Vec2 position;     // as last reported to the game
    bool reported = false;
    std::deque<Command> queue;
  };
  World& world_;
  std::vector<Finger> fingers_;  // in order of first touch
  std::vector<Touch> touches_;
  std::map<std::string, float> axes_;
  Vec2 mouse_{};
  bool mouseLeft_ = false, mouseRight_ = false;
  mutable std::map<std::string, bool> warnedAxes_;
};

}  // namespace outpost
