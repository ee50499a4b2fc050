#include "game/multiplayer/ShowDescriptionOnline.h"

#include "engine/present/Camera.h"

namespace outpost {

void ShowDescriptionOnline::reflect(TypeBuilder<ShowDescriptionOnline>& b) {
  b.field("target", &ShowDescriptionOnline::target)
      .field("relativePos", &ShowDescriptionOnline::relativePos)
      .field("rotation", &ShowDescriptionOnline::rotation)
      .field("MainCam", &ShowDescriptionOnline::MainCam);
}

void ShowDescriptionOnline_2::reflect(TypeBuilder<ShowDescriptionOnline_2>&) {}

void ShowDescriptionOnline::findCamera() {
  GameObject* cam = world().findWithTag("MainCamera");
  target = cam ? &cam->transform() : nullptr;
}

void ShowDescriptionOnline::Start() { findCamera(); }
void ShowDescriptionOnline_2::Awake() { findCamera(); }

void ShowDescriptionOnline::Update() {
  // A tag that found no camera looks again until one is there: a player who joins late sees
  // the tags of those who were there before his own camera existed.
  if (!target) findCamera();
  if (!target) return;
  relativePos = target->position() - transform().position();
  rotation = Quat::lookRotation(relativePos, Vec3::up());
  transform().setRotation(rotation);
  // Text faces away from its forward axis: half a turn shows the camera its front.
  transform().setRotation(transform().rotation() * Quat::angleAxis(180, Vec3::up()));
}

}  // namespace outpost
