#include "app/SceneGather.h"

#include "engine/core/World.h"
#include "engine/present/Camera.h"
#include "engine/present/RenderComponents.h"
#include "engine/present/RenderRegistry.h"

namespace outpost::app {
namespace {

// Rotation times inverse scale: the matrix that keeps normals perpendicular to surfaces under
// non-uniform scale (the inverse transpose of rotation times scale).
Mat4 normalMatrix(Quat q, Vec3 s) {
  auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 0.0f; };
  return Mat4::trs({}, q, {inv(s.x), inv(s.y), inv(s.z)});
}

// A cheap, stable hash of a particle's index, so that a burst looks the same every frame.
float hash01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return float(x & 0xFFFFFF) / float(0xFFFFFF);
}

void anchorAlign(const std::string& anchor, int& h, int& v) {
  v = anchor.rfind("Upper", 0) == 0 ? 0 : anchor.rfind("Middle", 0) == 0 ? 1 : 2;
  h = anchor.find("Left") != std::string::npos ? 0 : anchor.find("Center") != std::string::npos ? 1 : 2;
}

}  // namespace

void gatherWorld(World& world, RenderScene& out) {
  auto* reg = world.system<RenderRegistry>();
  if (!reg) return;
  bool first = true;
  for (Camera* c : Camera::allCameras(world)) {
    CameraItem cam;
    const Transform& t = c->transform();
    cam.position = t.position();
    cam.rotation = t.rotation();
    cam.fieldOfView = c->fieldOfView;
    cam.nearClip = c->nearClipPlane;
    cam.farClip = c->farClipPlane;
    cam.cullingMask = uint32_t(c->cullingMask);
    cam.depth = c->depth;
    // The lowest camera paints the sky; the ones above it draw over its picture.
    cam.clearColorBuffer = first;
    first = false;
    out.cameras.push_back(cam);
  }
  for (MeshRenderer* m : reg->meshes()) {
    if (!m->isActiveAndEnabled()) continue;
    MeshItem it;
    if (!parseShape(m->shape(), it.shape)) continue;
    const Transform& t = m->transform();
    const Quat q = t.rotation();
    const Vec3 s = t.lossyScale();
    it.model = Mat4::trs(t.position(), q, s);
    it.normal = normalMatrix(q, s);
    it.color = m->color;
    it.layer = m->gameObject().layer();
    out.meshes.push_back(it);
  }
  for (Light* l : reg->lights()) {
    if (!l->isActiveAndEnabled()) continue;
    LightItem it;
    it.kind = l->isDirectional() ? LightItem::Kind::Directional : LightItem::Kind::Point;
    it.position = l->transform().position();
    it.direction = l->transform().forward();
    it.color = l->color;
    it.intensity = l->intensity;
    it.range = l->range;
    it.shadows = l->shadows;
    it.layer = l->gameObject().layer();
    out.lights.push_back(it);
  }
  for (ParticleSystem* p : reg->particles()) {
    if (!p->isActiveAndEnabled() || !p->isPlaying()) continue;
    const float duration = std::max(0.01f, p->duration);
    const float t = std::clamp(p->burstTime() / duration, 0.0f, 1.0f);
    const Vec3 origin = p->transform().position();
    const uint32_t seed = uint32_t(p->playCount()) * 7919u;
    // A spray of sparks that flies out and fades over the burst.
    for (uint32_t i = 0; i < 12; ++i) {
      Vec3 dir{hash01(seed + i * 3) * 2 - 1, hash01(seed + i * 3 + 1) * 2 - 1, hash01(seed + i * 3 + 2) * 2 - 1};
      BillboardItem b;
      b.position = origin + dir.normalized() * (0.05f + 0.6f * t);
      b.size = 0.06f * (1.0f - 0.5f * t);
      b.color = {1.0f, 0.8f - 0.4f * t, 0.3f, 1.0f - t};
      b.layer = p->gameObject().layer();
      out.billboards.push_back(b);
    }
  }
  for (TextMesh* tm : reg->texts()) {
    if (!tm->isActiveAndEnabled() || tm->text.empty()) continue;
    WorldTextItem it;
    it.text = tm->text;
    it.pixelSize = tm->fontSize > 0 ? tm->fontSize : 32;
    anchorAlign(tm->anchor(), it.halign, it.valign);
    it.bold = tm->bold;
    // A line of text is characterSize / 10 metres tall whatever the rasterised size, so the
    // font size sets sharpness only; a characterSize of 1 gives a label of 10 cm letters.
    const float metresPerPixel = tm->characterSize * 0.1f / float(it.pixelSize);
    const Transform& t = tm->transform();
    const Vec3 s = t.lossyScale();
    it.model = Mat4::trs(t.position(), t.rotation(), Vec3{s.x, s.y, s.z} * metresPerPixel);
    it.color = tm->color;
    it.layer = tm->gameObject().layer();
    out.texts.push_back(it);
  }
}

void gatherUi(World& world, RenderScene& out) { (void)world, (void)out; }

}  // namespace outpost::app
