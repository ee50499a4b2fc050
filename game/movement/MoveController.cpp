#include "game/movement/MoveController.h"

#include <sstream>

#include "engine/physics/CharacterController.h"
#include "engine/present/Animator.h"
#include "game/movement/TouchStick.h"
#include "game/player/UIControl.h"

namespace outpost {

void MoveController::reflect(TypeBuilder<MoveController>& b) {
  b.field("moveSpeed", &MoveController::moveSpeed)
      .field("gravity", &MoveController::gravity)
      .field("controller", &MoveController::controller)
      .field("moveDirection", &MoveController::moveDirection)
      .field("touch", &MoveController::touch)
      .field("touchNumber", &MoveController::touchNumber)
      .field("mayViewJoystick_move", &MoveController::mayViewJoystick_move)
      .field("moveJoystickObj", &MoveController::moveJoystickObj)
      .field("vi", &MoveController::vi)
      .field("run", &MoveController::run)
      .field("UIControl", &MoveController::UIControl)
      .field("viewJoystickStick", &MoveController::viewJoystickStick)
      .field("x0Bg_move", &MoveController::x0Bg_move)
      .field("y0Bg_move", &MoveController::y0Bg_move)
      .field("stickPosition_move", &MoveController::stickPosition_move)
      .field("joystickImg", &MoveController::joystickImg)
      .field("stickImg", &MoveController::stickImg)
      .field("active_walk", &MoveController::active_walk)
      .field("anim_walk", &MoveController::anim_walk)
      .field("begin_now", &MoveController::begin_now)
      .field("addforce", &MoveController::addforce)
      .field("addforcetimer", &MoveController::addforcetimer);
  b.op("MoveStopNow", &MoveController::MoveStopNow)
      .op("stop_run", &MoveController::stop_run)
      .op("Player_Attack", &MoveController::Player_Attack);
}

UIControl& MoveController::hub() const {
  auto* h = UIControl->getComponent<::outpost::UIControl>();
  if (!h) throw MissingReference(UIControl->path() + " has no UIControl");
  return *h;
}

void MoveController::Start() {
  viewJoystickStick = &moveJoystickObj->transform().getChild(0)->gameObject();
  joystickImg = moveJoystickObj->getComponent<Image>();
  stickImg = viewJoystickStick->getComponent<Image>();
  controller = getComponent<CharacterController>();
  controller->Move({0, 0, 0});
}

void MoveController::Update() {
  if (addforce) pushBack();
  walk();
}

void MoveController::walk() {
  // While paused (time scale 0) no finger walks, plays the walking states or offers the run
  // button; the pause panel's buttons take their touches through the UI alone.
  if (active_walk && world().timeScale() != 0) {
    const int halfW = stick::half(world().screenWidth());
    for (const Touch& t : world().require<InputSystem>().touches()) {
      touch = t;
      const bool rightSide = t.position.x >= halfW;
      if (rightSide || mayViewJoystick_move) {
        // A lifted finger ends the walk even in the air. Only a lift: a cancelled touch on the
        // right half must not wipe the move vector (a push-back in progress, the fall).
        if (t.phase == TouchPhase::Ended && t.fingerId == touchNumber) {
          touchUpdate(t.phase, t.position);
          moveDirection = {0, 0, 0};
        }
      } else if (t.phase == TouchPhase::Began) {
        mayViewJoystick_move = true;
        touchNumber = t.fingerId;
      }
      // An update that finds the player in the air is skipped: the stick keeps its last value.
      // A cancel of the holding finger still releases, or the stick would stay held by a
      // finger that is gone.
      if (mayViewJoystick_move && t.fingerId == touchNumber &&
          (controller->isGrounded() || t.phase == TouchPhase::Canceled))
        touchUpdate(t.phase, t.position);
    }
  }

  if (stickPosition_move != Vec2{0, 0} && mayViewJoystick_move) {
    Vec3 local{stickPosition_move.x, 0, stickPosition_move.y};
    moveDirection = transform().rotation() * (local * static_cast<float>(moveSpeed) * world().deltaTime());
  }
  // Once a frame, not scaled by frame time: the controller stops the fall at the ground.
  moveDirection.y -= gravity;
  // The push-back and the pull of gravity are displacements per frame, not per second: a
  // frozen frame (pause) would otherwise shove or drop the player every frame it is shown.
  // The vector keeps its per-frame arithmetic; only the move waits for time to run.
  if (world().deltaTime() > 0) controller->Move(moveDirection);
}

Vec2 MoveController::backgroundSize() const { return stick::sizeOf(joystickImg->gameObject()); }

void MoveController::touchUpdate(TouchPhase phase, Vec2 pos) {
  switch (phase) {
    case TouchPhase::Began: {
      const Vec2 wh = backgroundSize();
      const float hx = static_cast<float>(stick::half(world().screenWidth()));
      const float hy = static_cast<float>(stick::half(world().screenHeight()));
      moveJoystickObj->transform().setLocalPosition({pos.x - hx, pos.y - hy, 0});
      x0Bg_move = pos.x - wh.x / 2;
      y0Bg_move = pos.y - wh.y / 2;
      stickPosition_move = {0, 0};
      break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      drag(pos);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      release();
      break;
  }
}

void MoveController::drag(Vec2 pos) {
  const Vec2 wh = backgroundSize();
  Vec2 d{stick::ratio(pos.x - x0Bg_move - wh.x / 2, wh.x) * 20, stick::ratio(pos.y - y0Bg_move - wh.y / 2, wh.y) * 20};
  if (mayViewJoystick_move) {
    // Only a push to the right or forward starts the walking animation (signed test).
    if (anim_walk && !hub().ready_ok && (d.x > 0.1f || d.y > 0.1f)) {
      walkAnimation(true);
      anim_walk = false;
    }
    // Judged on the raw deflection, before it is clamped to the unit circle.
    if (!hub().ready_ok && (d.x > 3 || d.y > 3)) run->setActive(true);
  }
  if (d.length() > 1) d = d / d.length();
  stickPosition_move = d;
  stick::setAnchored(*viewJoystickStick, {d.x * wh.x / 3, d.y * wh.y / 3});
}

void MoveController::release() {
  stick::setAnchored(*viewJoystickStick, {0, 0});
  if (mayViewJoystick_move && !anim_walk) {
    walkAnimation(false);
    anim_walk = true;
    run->setActive(false);
    if (begin_now) {
      begin_now = false;
      auto& h = hub();
      h.btn_ready->setActive(true);
      moveSpeed = 5;
      h.ready_ok = false;
    }
  }
  mayViewJoystick_move = false;
  stickPosition_move = {0, 0};
  moveDirection = {0, 0, 0};
}

void MoveController::MoveStopNow() {
  stick::setAnchored(*viewJoystickStick, {0, 0});
  if (mayViewJoystick_move && !anim_walk) {
    anim_walk = true;
    run->setActive(false);
    auto& h = hub();
    h.btn_ready->setActive(true);
    if (begin_now) {
      begin_now = false;
      h.btn_ready->setActive(true);
      moveSpeed = 8;
      h.ready_ok = false;
    }
  }
  mayViewJoystick_move = false;
  stickPosition_move = {0, 0};
  moveDirection = {0, 0, 0};
}

void MoveController::stop_run() {
  mayViewJoystick_move = false;
  run->setActive(false);
  stickPosition_move = {0, 0};
  moveDirection = {0, 0, 0};
  stick::setAnchored(*viewJoystickStick, {0, 0});
  hub().ready_ok = false;
}

void MoveController::Player_Attack() {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  s << "(" << moveDirection.x << ", " << moveDirection.y << ", " << moveDirection.z << ")";
  world().log().info(s.str());
}

bool MoveController::pushFor(float yaw, float& x, float& z) {
  // Closed ranges, first match wins; the gaps between 89 and 90, 134 and 135, ... belong to
  // no row.
  struct Row {
    float from, to, x, z;
  };
  static constexpr Row kRows[] = {
      {0, 44, 0, -1},   {44, 89, -1, -1}, {90, 134, -1, 0}, {135, 179, -1, 1},
      {180, 224, 1, 1}, {225, 269, 1, 0}, {270, 314, 1, 0}, {315, 360, 1, -1},
  };
  for (const Row& r : kRows) {
    if (yaw >= r.from && yaw <= r.to) {
      x = r.x;
      z = r.z;
      return true;
    }
  }
  return false;
}

void MoveController::pushBack() {
  const float yaw = transform().eulerAngles().y;
  float x = 0, z = 0;
  if (pushFor(yaw, x, z)) {
    moveDirection.x = x;
    moveDirection.z = z;
  }
  addforcetimer += world().deltaTime();
  if (addforcetimer >= 0.1f) {
    addforce = false;
    moveDirection.x = 0;
    moveDirection.z = 0;
    addforcetimer = 0;
  }
  std::ostringstream s;
  s << yaw;
  world().log().info(s.str());
}

void MoveController::walkAnimation(bool starting) {
  const bool pistol = hub().pistolet;
  const char* state = starting ? (pistol ? "Pistol_run_on" : "Avtomat_run_on") : (pistol ? "Pistol_run_off" : "Avtomat_run_off");
  Ref<Animator>(getComponent<Animator>())->Play(state);
}

}  // namespace outpost
