#pragma once
// MoveController: the player's walking. A floating stick appears wherever a finger first
// touches the left half of the screen; the finger's offset from that point, in 1/20 of the
// stick's background, walks the player through the character controller. It also pulls the
// player down by a constant amount each frame, plays the start and end of the walking
// animation, offers the run button on a far push, and carries out the short push-back of a
// monster's blow.
//
// The hub (UIControl on `UIControl`) switches walking, running and aiming by writing
// `moveSpeed` and `begin_now` and by calling stop_run; pause stops the stick with MoveStopNow.
#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

namespace outpost {

class CharacterController;
class UIControl;

class MoveController : public Behaviour {
  OUTPOST_COMPONENT(MoveController, Behaviour)
 public:
  int moveSpeed = 5;
  float gravity = 0.5f;
  Ref<CharacterController> controller;
  // Handed to the character controller each frame: world units per frame, not per second.
  Vec3 moveDirection{};
  Touch touch;
  int touchNumber = 0;
  bool mayViewJoystick_move = false;
  Ref<GameObject> moveJoystickObj;
  // Passed to the side test by the scene; the test is by screen half alone.
  Ref<GameObject> vi;
  Ref<GameObject> run;
  Ref<GameObject> UIControl;
  Ref<GameObject> viewJoystickStick;
  float x0Bg_move = 0, y0Bg_move = 0;
  Vec2 stickPosition_move{};
  Ref<Image> joystickImg;
  Ref<Image> stickImg;
  bool active_walk = true;
  bool anim_walk = true;
  bool begin_now = false;
  bool addforce = false;
  float addforcetimer = 0;

  // Releases the stick without the walking-end animation (pause).
  void MoveStopNow();
  // Releases the stick and lowers the hub's stance.
  void stop_run();
  // Writes the move vector to the log (bound by scene content).
  void Player_Attack();

  void Start() override;
  void Update() override;

  // The push of a blow for a player facing `yaw` degrees (0..360), as (x, z); false in the
  // gaps between the table's rows, where the move vector is left as it is.
  static bool pushFor(float yaw, float& x, float& z);

 protected:
  ::outpost::UIControl& hub() const;
  // The short push-back of a blow, one frame of it.
  void pushBack();
  // One frame of walking: the touches, the stick's move, gravity and the controller's move.
  void walk();
  // The walking animation's start (at a push) or end (at a release); played here, or shown
  // to every device by the networked walking.
  virtual void walkAnimation(bool starting);

 private:
  void touchUpdate(TouchPhase phase, Vec2 pos);
  void drag(Vec2 pos);
  void release();
  Vec2 backgroundSize() const;
};

}  // namespace outpost
