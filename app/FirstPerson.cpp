/*
 * Measures where camera-mounted meshes land on the screen by projecting their bounding boxes. A
 * mesh finds its camera by walking up its own parent chain, its corners go through that camera,
 * and one rectangle grows to hold them all. Nothing is cached, so the answer follows the world at
 * the moment of the call.
 */
#include "app/FirstPerson.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/present/Camera.h"
#include "engine/present/RenderComponents.h"
#include "engine/present/RenderRegistry.h"

namespace outpost::app {

namespace {

// Takes the nearest active camera and climbs past a disabled one, whereas isFirstPerson accepts a
// camera in either state.
Camera* cameraAbove(const GameObject& o) {
  for (const GameObject* g = &o; g; g = g->parent())
    if (auto* c = g->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

}  // namespace

bool isFirstPerson(const GameObject& o) {
  for (const GameObject* g = &o; g; g = g->parent())
    if (g->getComponent<Camera>()) return true;
  return false;
}

std::optional<UiRect> firstPersonScreenRect(World& world) {
  auto* reg = world.system<RenderRegistry>();
  if (!reg) return std::nullopt;
  const float w = float(world.screenWidth()), h = float(world.screenHeight());
  float x0 = w, y0 = h, x1 = 0, y1 = 0;
  bool any = false;
  for (MeshRenderer* m : reg->meshes()) {
    if (!m->isActiveAndEnabled()) continue;
    Camera* cam = cameraAbove(m->gameObject());
    if (!cam || !cam->drawsLayer(m->gameObject().layer())) continue;
    const Transform& t = m->transform();
    const Mat4 model = Mat4::trs(t.position(), t.rotation(), t.lossyScale());
    // The unit primitive's bounding box, corner by corner.
    for (int i = 0; i < 8; ++i) {
      const Vec3 local{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
      const Vec3 s = cam->worldToScreenPoint(model.transformPoint(local));
      // A corner at or behind the camera has no usable screen position, so the rectangle rests on
      // the corners in front.
      if (s.z <= 0) continue;
      any = true;
      x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
  }
  if (!any) return std::nullopt;
  x0 = std::clamp(x0, 0.0f, w), x1 = std::clamp(x1, 0.0f, w);
  y0 = std::clamp(y0, 0.0f, h), y1 = std::clamp(y1, 0.0f, h);
  // A box wholly off one side collapses when clamped: x from -50 to -10 becomes 0 to 0, which
  // counts as not showing.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return UiRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace outpost::app
