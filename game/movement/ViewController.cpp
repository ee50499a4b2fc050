/*
 * Turns a finger drag that begins on the right half of the screen into an absolute yaw and pitch.
 * Update picks the finger, touchUpdate turns its place into a deflection, and Update scales that
 * to degrees on top of `spot` and `spoty`, the angles left by earlier drags. Release folds the
 * last degrees into those two. stickPosition thus holds a deflection right after touchUpdate and
 * degrees once scaled, so the order of these steps matters.
 */
#include "game/movement/ViewController.h"

#include "game/movement/TouchStick.h"

namespace outpost {

namespace {
constexpr const char* kSpeedKey = "Speed_Views";
}

void ViewController::reflect(TypeBuilder<ViewController>& b) {
  b.field("viewSpeed", &ViewController::viewSpeed)
      .field("viewJoystickObj", &ViewController::viewJoystickObj)
      .field("FlareLight", &ViewController::FlareLight)
      .field("actionBtn", &ViewController::actionBtn)
      .field("inventoryBtn", &ViewController::inventoryBtn)
      .field("viewJoystickStick", &ViewController::viewJoystickStick)
      .field("joystickImg", &ViewController::joystickImg)
      .field("stickImg", &ViewController::stickImg)
      .field("x0Bg", &ViewController::x0Bg)
      .field("y0Bg", &ViewController::y0Bg)
      .field("stickPosition", &ViewController::stickPosition)
      .field("mayViewJoystick", &ViewController::mayViewJoystick)
      .field("ready_num", &ViewController::ready_num)
      .field("touchNumber", &ViewController::touchNumber)
      .readOnly("viewConstraint", [](const ViewController&) { return viewConstraint; })
      .field("b_01_q", &ViewController::b_01_q)
      .field("spot", &ViewController::spot)
      .field("spoty", &ViewController::spoty)
      .field("touch", &ViewController::touch)
      .field("View_limit", &ViewController::View_limit)
      .field("active_vies", &ViewController::active_vies)
      .field("mouser_Y", &ViewController::mouser_Y)
      .field("spotyi", &ViewController::spotyi);
  b.op("reset_y", &ViewController::reset_y).op("stop_view", &ViewController::stop_view);
}

void ViewController::Start() {
  // A missing key reads 0; a stored 0 would freeze the look, so both become 1.
  if (world().prefs().getFloat(kSpeedKey) == 0) world().prefs().setFloat(kSpeedKey, 1.0f);
  viewJoystickStick = &viewJoystickObj->transform().getChild(0)->gameObject();
  joystickImg = viewJoystickObj->getComponent<Image>();
  stickImg = viewJoystickStick->getComponent<Image>();
  b_01_q = transform().rotation();
}

void ViewController::Update() {
  // While paused (time scale 0) a drag turns nobody.
  if (!active_vies || world().timeScale() == 0) return;
  const int halfW = stick::half(world().screenWidth());
  for (const Touch& t : world().require<InputSystem>().touches()) {
    touch = t;
    const bool leftSide = t.position.x <= halfW;
    if (leftSide || mayViewJoystick) {
      // The release clears mayViewJoystick, so the same Ended touch does not reach the call below
      // again. A held finger that crosses to the left half is still followed there.
      if (t.phase == TouchPhase::Ended && t.fingerId == touchNumber) touchUpdate(TouchPhase::Ended, t.position);
    } else if (t.phase == TouchPhase::Began) {
      mayViewJoystick = true;
      touchNumber = t.fingerId;
    }
    if (mayViewJoystick && t.fingerId == touchNumber) touchUpdate(t.phase, t.position);
  }

  if (stickPosition != Vec2{0, 0} && mayViewJoystick) {
    // Read every frame so that a new setting takes effect at once.
    const float s = world().prefs().getFloat(kSpeedKey);
    // With speed 1, a deflection of (0.5, 0.2) becomes 5 and -2 degrees; on `spot` 30 and `spoty`
    // 10 that gives yaw 35 and pitch 8. The angle follows the finger's offset, so a finger held
    // still holds the view still.
    stickPosition.x = stickPosition.x * 10 * s;
    stickPosition.y = stickPosition.y * -10 * s;
    spotyi = stickPosition.y + spoty;
    // With both flags clear the pitch stays level and the drag turns only the yaw.
    if (!View_limit && !mouser_Y) {
      spotyi = 0;
    } else {
      if (spotyi >= 40) spotyi = 40;
      if (spotyi <= -30) spotyi = -30;
    }
    applyLook(spotyi, stickPosition.x + spot);
  }
}

void ViewController::applyLook(float pitch, float yaw) {
  b_01_q = Quat::euler(pitch, yaw, 0);
  transform().setRotation(b_01_q);
}

Vec2 ViewController::backgroundSize() const { return stick::sizeOf(joystickImg->gameObject()); }

void ViewController::touchUpdate(TouchPhase phase, Vec2 pos) {
  switch (phase) {
    case TouchPhase::Began: {
      const Vec2 wh = backgroundSize();
      const float hx = static_cast<float>(stick::half(world().screenWidth()));
      const float hy = static_cast<float>(stick::half(world().screenHeight()));
      // Screen pixels count from a corner, the local position from the middle: on a 1920-wide
      // screen a touch at 1500 gives 540.
      viewJoystickObj->transform().setLocalPosition({pos.x - hx, pos.y - hy, 0});
      x0Bg = pos.x - wh.x / 2;
      y0Bg = pos.y - wh.y / 2;
      stickPosition = {0, 0};
      break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary: {
      const Vec2 wh = backgroundSize();
      // The terms cancel to the offset from the first touch. On a 200-wide background first
      // touched at 1500, x0Bg is 1400; a finger at 1550 gives 50 / 200 * 2 = 0.5. The result is
      // not capped at 1.
      stickPosition = {stick::ratio(pos.x - x0Bg - wh.x / 2, wh.x) * 2,
                       stick::ratio(pos.y - y0Bg - wh.y / 2, wh.y) * 2};
      // Must use the deflection before Update scales it to degrees, or the handle would fly off
      // its background.
      stick::setAnchored(*viewJoystickStick, {stickPosition.x * wh.x / 3, stickPosition.y * wh.y / 3});
      break;
    }
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      // A cancelled touch releases too, or the stick would stay held with no finger on it.
      release();
      break;
  }
}

void ViewController::release() {
  stick::setAnchored(*viewJoystickStick, {0, 0});
  // stickPosition holds the degrees the last drag frame applied.
  spot += stickPosition.x;
  spoty += stickPosition.y;
  // These bounds apply to the stored pitch, not to the view shown during a drag: with View_limit
  // set, a drag from 0 that ends at 38 stores 30, and the next drag starts from there.
  if (View_limit) {
    if (spoty >= 30) spoty = 30;
    if (spoty <= -10) spoty = -10;
  } else {
    if (spoty >= viewConstraint) spoty = viewConstraint;
    if (spoty <= -viewConstraint) spoty = -viewConstraint;
  }
  mayViewJoystick = false;
  // Zero makes Update skip the look, so the view keeps its last rotation until the next drag.
  stickPosition = {0, 0};
}

// A finger still down is not taken up again until it makes a new touch. With no drag under way the
// deflection is zero and adds no degrees.
void ViewController::stop_view() { release(); }

void ViewController::reset_y() {
  // Yaw keeps the degrees of a drag under way, so only the pitch jumps to level.
  b_01_q = Quat::euler(0, stickPosition.x + spot, 0);
  spoty = 0;
  spotyi = 0;
  transform().setRotation(b_01_q);
}

}  // namespace outpost
