#pragma once
// holicopter: a turning part of a helicopter model (a rotor). With `OS` the part turns about
// its X axis at 90 degrees a second; otherwise it spins about its own Z axis.
//
// The Z angle of the spinning mode: rot_z = (time * up) mod 360. `time` counts only while
// `stop` is clear, so the rotor turns at `up` degrees a second (720 by default: two turns a
// second, fast enough to read as a blur) and holds its last angle once the mission script sets
// `stop` for the finale, when the finale's own helicopter takes over the scene.
//
// The angles the behaviour does not turn are those of the part's rotation when it starts:
// reading them back from the rewritten rotation every frame would flip them (pitch beyond 90
// degrees reads back as 180 minus the pitch with yaw and roll turned by 180), and the part
// would rock instead of turning.
#include "engine/core/Core.h"

namespace outpost {

class holicopter : public Behaviour {
  OUTPOST_COMPONENT(holicopter, Behaviour)
 public:
  bool OS = false;
  bool stop = false;
  float time = 0;
  float rot_z = 0;
  float up = 720;
  Quat q{};

  void Start() override;
  void Update() override;

 private:
  Vec3 startEuler_{};
};

}  // namespace outpost
