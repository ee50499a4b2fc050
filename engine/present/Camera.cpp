/*
 * Converts between screen pixels, viewport coordinates and world space for a perspective camera,
 * and builds the renderer's matrices from the same pose and field of view. Pixels are first scaled
 * to a viewport running from 0 to 1, and from there a ray goes out through the near plane;
 * worldToViewportPoint does the reverse arithmetic. Enabled cameras are listed in the
 * RenderRegistry, which allCameras reads, while main searches the World by tag.
 */
#include "engine/present/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/present/RenderRegistry.h"

namespace outpost {

void Camera::reflect(TypeBuilder<Camera>& b) {
  b.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("cullingMask", &Camera::cullingMask)
      .field("depth", &Camera::depth)
      .field("drawOverUI", &Camera::drawOverUI);
}

float Camera::aspect() const {
  const int w = world().screenWidth(), h = world().screenHeight();
  // A screen without a positive size counts as square, since the projection and
  // worldToViewportPoint divide by this value.
  return (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

Vec2 Camera::screenToViewport(Vec2 p) const {
  // At least 1, so that a screen of size 0 still gives finite coordinates.
  const float w = static_cast<float>(std::max(1, world().screenWidth()));
  const float h = static_cast<float>(std::max(1, world().screenHeight()));
  return {p.x / w, p.y / h};
}

Ray Camera::screenPointToRay(Vec2 screenPixels) const { return viewportPointToRay(screenToViewport(screenPixels)); }

Ray Camera::viewportPointToRay(Vec2 v) const {
  // Half the height of the view at distance 1. With 90 degrees it is 1, so at aspect 1 the
  // viewport point (1, 0.5) becomes (1, 0, 1), which is 45 degrees to the right.
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // Camera-space point on the plane z = 1 under the viewport point.
  const Vec3 onUnitPlane{(v.x * 2 - 1) * tanHalf * aspect(), (v.y * 2 - 1) * tanHalf, 1.0f};
  const Transform& t = transform();
  const Quat q = t.rotation();
  Ray r;
  // The point at z = 1 times nearClipPlane lies on the near plane, so distances along the ray
  // count from there and not from the camera.
  r.origin = t.position() + q * (onUnitPlane * nearClipPlane);
  r.direction = (q * onUnitPlane).normalized();
  return r;
}

Vec3 Camera::worldToViewportPoint(Vec3 p) const {
  const Transform& t = transform();
  const Vec3 local = t.rotation().inverse() * (p - t.position());
  const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  // A point on the camera plane has no projection; report it at the centre with depth 0
  // rather than dividing by zero.
  if (std::fabs(local.z) < kEpsilon) return {0.5f, 0.5f, local.z};
  // Behind the camera local.z is negative, which mirrors x and y; callers must look at the
  // returned z before using them.
  const float nx = local.x / (local.z * tanHalf * aspect());
  const float ny = local.y / (local.z * tanHalf);
  return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, local.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 p) const {
  const Vec3 v = worldToViewportPoint(p);
  return {v.x * static_cast<float>(world().screenWidth()), v.y * static_cast<float>(world().screenHeight()), v.z};
}

Mat4 Camera::viewMatrix() const { return Mat4::view(transform().position(), transform().rotation()); }

Mat4 Camera::projectionMatrix() const { return Mat4::perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane); }

Camera* Camera::main(World& w) {
  for (GameObject* o : w.findGameObjectsWithTag("MainCamera"))
    for (Camera* c : o->getComponents<Camera>())
      if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras(World& w) {
  std::vector<Camera*> out;
  if (auto* reg = w.system<RenderRegistry>()) out = reg->cameras();
  // Stable, so cameras of equal depth keep the registry's order from call to call.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

void Camera::OnEnable() {
  if (auto* reg = world().system<RenderRegistry>()) reg->add(this);
}
void Camera::OnDisable() {
  if (auto* reg = world().system<RenderRegistry>()) reg->remove(this);
}
void Camera::OnDestroy() { OnDisable(); }

}  // namespace outpost
