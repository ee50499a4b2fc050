#pragma once
// ViewController: the player's look. A finger that touches the right half of the screen
// places a second floating stick under it; while it is held, the player object's yaw and
// pitch follow the finger's offset from its start point, scaled by the "Speed_Views"
// preference. A lifted finger commits the turn, which the next drag builds on.
//
// The view stays level unless the player aims (`mouser_Y`, set by the hub) or `View_limit`
// is set; the pitch shown during a drag stays within -30 (up) and 40 (down), the pitch
// committed at a release within -10..30 with View_limit, else within +-viewConstraint.
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

namespace outpost {

class ViewController : public Behaviour {
  OUTPOST_COMPONENT(ViewController, Behaviour)
 public:
  static constexpr int viewConstraint = 70;

  int viewSpeed = 0;
  Ref<GameObject> viewJoystickObj;
  // Handed to the side test by the scene; the test is by screen half alone.
  Ref<GameObject> FlareLight, actionBtn, inventoryBtn;
  Ref<GameObject> viewJoystickStick;
  Ref<Image> joystickImg;
  Ref<Image> stickImg;
  float x0Bg = 0, y0Bg = 0;
  // Raw offset after each touch update; degrees once the frame has applied it.
  Vec2 stickPosition{};
  bool mayViewJoystick = false;
  bool ready_num = false;
  int touchNumber = 0;
  Quat b_01_q{};
  float spot = 0;   // committed yaw
  float spoty = 0;  // committed pitch
  Touch touch;
  bool View_limit = false;
  bool active_vies = true;
  bool mouser_Y = false;
  float spotyi = 0;  // pitch applied this frame

  // Levels the view at once, keeping the yaw.
  virtual void reset_y();
  // Ends a drag as a lifted finger does (pause).
  void stop_view();

  void Start() override;
  void Update() override;

 protected:
  // The turn of a drag frame, as (pitch, yaw) degrees: set here, or sent to every device by
  // the networked look.
  virtual void applyLook(float pitch, float yaw);

 private:
  void touchUpdate(TouchPhase phase, Vec2 pos);
  void release();
  Vec2 backgroundSize() const;
};

}  // namespace outpost
