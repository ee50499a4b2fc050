#pragma once
// Name tags of the networked level: the 3D text above a player's head turns every frame to
// face this device's camera, so that it reads left to right from any side. The two differ
// only in when they look the camera up: ShowDescriptionOnline when it starts,
// ShowDescriptionOnline_2 when it wakes. The camera is looked up once (the first active
// object tagged "MainCamera"); a camera activated later is not followed. A tag that found
// none looks again each frame until it finds one.
#include "engine/core/Core.h"

namespace outpost {

class Camera;

class ShowDescriptionOnline : public Behaviour {
  OUTPOST_COMPONENT(ShowDescriptionOnline, Behaviour)
 public:
  Ref<Transform> target;
  Vec3 relativePos{};
  Quat rotation{};
  Ref<Camera> MainCam;  // set by the scene; not read

  void Start() override;
  void Update() override;

 protected:
  void findCamera();
};

class ShowDescriptionOnline_2 : public ShowDescriptionOnline {
  OUTPOST_COMPONENT(ShowDescriptionOnline_2, ShowDescriptionOnline)
 public:
  void Awake() override;
  void Start() override {}
};

}  // namespace outpost
