#include "app/SceneGather.h"

#include <algorithm>

#include "app/FirstPerson.h"

#include "engine/core/World.h"
#include "engine/present/Camera.h"
#include "engine/present/Environment.h"
#include "engine/present/RenderComponents.h"
#include "engine/present/QualitySettings.h"
#include "engine/present/RenderRegistry.h"
#include "engine/ui/UISystem.h"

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

void anchorAlign(TextAnchor a, int& h, int& v) {
  const int i = int(a);
  v = i / 3;
  h = i % 3;
}

}  // namespace

Color uiTint(Color c, bool pressed, bool interactable) {
  // The usual tints of a button: a held one darkens, one that takes no touch fades.
  if (!interactable) return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a * 0.5f};
  if (pressed) return {c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a};
  return c;
}

namespace {

void anchorAlign(const std::string& anchor, int& h, int& v) {
  v = anchor.rfind("Upper", 0) == 0 ? 0 : anchor.rfind("Middle", 0) == 0 ? 1 : 2;
  h = anchor.find("Left") != std::string::npos ? 0 : anchor.find("Center") != std::string::npos ? 1 : 2;
}

}  // namespace

void gatherWorld(World& world, RenderScene& out) {
  auto* reg = world.system<RenderRegistry>();
  if (!reg) return;
  const Environment* env = Environment::current(world);
  if (env) {
    out.ambient = env->ambient;
    out.fog = {env->fog, env->fogColor, env->fogStart, std::max(env->fogStart + 0.1f, env->fogEnd)};
  }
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
    cam.overUI = c->drawOverUI;
    // The lowest camera paints the sky; the ones above it draw over its picture.
    cam.clearColorBuffer = first && !cam.overUI;
    if (env) cam.clearColor = env->skyColor;
    if (!cam.overUI) first = false;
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
    it.noise = std::clamp(m->noise, 0.0f, 1.0f);
    it.layer = m->gameObject().layer();
    it.firstPerson = isFirstPerson(m->gameObject());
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
    const Vec3 forward = p->transform().forward();
    const uint32_t seed = uint32_t(p->playCount()) * 7919u;
    // A flash: a hot core that shrinks as it fades, and sparks thrown forward in a cone, so a
    // shot reads as fire leaving the muzzle rather than as a cloud round the gun.
    BillboardItem core;
    core.position = origin + forward * 0.03f;
    core.size = 0.09f * (1.0f - 0.6f * t);
    core.color = {1.0f, 0.95f, 0.7f, 1.0f - t * t};
    core.layer = p->gameObject().layer();
    out.billboards.push_back(core);
    for (uint32_t i = 0; i < 8; ++i) {
      Vec3 jitter{hash01(seed + i * 3) * 2 - 1, hash01(seed + i * 3 + 1) * 2 - 1, hash01(seed + i * 3 + 2) * 2 - 1};
      const Vec3 dir = (forward * 1.6f + jitter).normalized();
      BillboardItem b;
      b.position = origin + dir * (0.04f + 0.22f * t * (0.6f + 0.4f * hash01(seed + 97 + i)));
      b.size = 0.025f * (1.0f - 0.5f * t);
      b.color = {1.0f, 0.75f - 0.35f * t, 0.25f, 1.0f - t};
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

RenderSettings renderSettingsFor(World& world) {
  RenderSettings rs;
  if (auto* q = world.system<QualitySettings>()) {
    rs.shadows = q->current().shadows;
    // Above 1 would supersample; the renderer draws at most at the screen's own size.
    rs.resolutionScale = std::min(1.0f, q->current().resolutionScale);
  }
  return rs;
}

void gatherUi(World& world, RenderScene& out) {
  auto* ui = world.system<UISystem>();
  if (!ui) return;
  bool clipping = false;
  Rect clip;
  auto setClip = [&](bool on, const Rect& r) {
    if (clipping && (!on || !(r == clip))) {
      UiItem pop;
      pop.kind = UiItem::Kind::PopClip;
      out.ui.push_back(pop);
      clipping = false;
    }
    if (on && !clipping) {
      UiItem c;
      c.kind = UiItem::Kind::PushClip;
      c.rect = {r.x, r.y, r.width, r.height};
      out.ui.push_back(c);
      clipping = true;
      clip = r;
    }
  };
  for (const UIDrawItem& d : ui->buildDrawList()) {
    setClip(d.clipped, d.clip);
    UiItem it;
    it.rect = {d.rect.x, d.rect.y, d.rect.width, d.rect.height};
    it.color = uiTint(d.color, d.pressed && d.kind != UIDrawItem::Kind::DropdownOption, d.interactable);
    switch (d.kind) {
      case UIDrawItem::Kind::Image:
      case UIDrawItem::Kind::SliderFill:
        it.kind = UiItem::Kind::Rect;
        out.ui.push_back(it);
        break;
      case UIDrawItem::Kind::Text:
        it.kind = UiItem::Kind::Text;
        it.text = d.text;
        it.pixelSize = int(std::lround(d.fontSize > 0 ? d.fontSize : 14));
        it.bold = d.bold;
        anchorAlign(d.alignment, it.halign, it.valign);
        out.ui.push_back(it);
        break;
      case UIDrawItem::Kind::DropdownOption: {
        // A row of the open list: a light row, the chosen one highlighted, dark text inset.
        UiItem row = it;
        row.kind = UiItem::Kind::Rect;
        row.color = d.pressed ? Color{0.75f, 0.85f, 1.0f, 1} : Color{0.96f, 0.96f, 0.96f, 1};
        out.ui.push_back(row);
        it.kind = UiItem::Kind::Text;
        it.text = d.text;
        it.pixelSize = int(std::lround(d.fontSize > 0 ? d.fontSize : 14));
        it.color = {0.1f, 0.1f, 0.1f, 1};
        it.rect.x += 8;
        it.rect.w -= 16;
        anchorAlign(d.alignment, it.halign, it.valign);
        it.wrap = false;
        out.ui.push_back(it);
        break;
      }
    }
  }
  setClip(false, {});
}

}  // namespace outpost::app
