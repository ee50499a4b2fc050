/*
 * Turns a model part each frame by rebuilding its whole rotation from the angles saved in Start,
 * replacing one of them with rot_z.
 */
#include "game/mission/holicopter.h"

#include <cmath>

namespace outpost {

namespace {
constexpr float kTurnAboutX = 90;  // degrees a second of the OS mode
}

void holicopter::reflect(TypeBuilder<holicopter>& b) {
  b.field("OS", &holicopter::OS)
      .field("stop", &holicopter::stop)
      .field("time", &holicopter::time)
      .field("rot_z", &holicopter::rot_z)
      .field("up", &holicopter::up)
      .field("q", &holicopter::q);
}

void holicopter::Start() {
  q = transform().rotation();
  startEuler_ = q.eulerAngles();
}

void holicopter::Update() {
  const float dt = world().deltaTime();
  if (OS) {
    rot_z = std::fmod(rot_z + dt * kTurnAboutX, 360.0f);  // the same turn, kept precise
    q = Quat::euler({rot_z, startEuler_.y, startEuler_.z});
  } else {
    if (!stop) time += dt;
    // Derived from the total time instead of being added up, so a halted time repeats the same
    // angle: 0.6 s at 720 is 432, which wraps to 72.
    rot_z = std::fmod(time * up, 360.0f);
    q = Quat::euler({startEuler_.x, startEuler_.y, rot_z});
  }
  transform().setRotation(q);
}

}  // namespace outpost
