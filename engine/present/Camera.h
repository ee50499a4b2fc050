#pragma once
// Camera: a perspective view from its object's world pose. Headless it answers the game's
// ray and projection questions; the renderer takes its matrices. Screen points are pixels
// with the origin at the bottom-left corner, x to the right, y upward (the touch convention);
// the screen size is the World's.
#include <vector>

#include "engine/core/Core.h"
#include "engine/present/Mat4.h"
#include "engine/present/Ray.h"

namespace outpost {

class Camera : public Component {
  OUTPOST_COMPONENT(Camera, Component)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  int cullingMask = -1;  // layers drawn: bit n for layer n
  float depth = 0;       // cameras draw in increasing depth
  // Drawn after the screen's UI, over it (depth cleared, colour kept): a 3D model shown in a
  // UI panel, such as an inventory item turned in its full view.
  bool drawOverUI = false;

  // Rays start on the near plane and are unit length.
  Ray screenPointToRay(Vec2 screenPixels) const;
  Ray viewportPointToRay(Vec2 viewport01) const;
  // x, y in pixels; z the distance in front of the camera along its forward axis (world units).
  Vec3 worldToScreenPoint(Vec3 world) const;
  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec2 screenToViewport(Vec2 screenPixels) const;

  float aspect() const;
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  bool drawsLayer(int layer) const { return (cullingMask >> (layer & 31)) & 1; }

  // The enabled camera on the first active object tagged "MainCamera"; nullptr when none.
  static Camera* main(World& w);
  // Every enabled camera on an active object, in drawing order (increasing depth).
  static std::vector<Camera*> allCameras(World& w);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace outpost
