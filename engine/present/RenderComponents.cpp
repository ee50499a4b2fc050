/*
 * Gives lights, meshes, text and particle bursts their checked setters and keeps them listed in
 * the RenderRegistry while enabled. The OnEnable handlers go through enlist, the OnDisable and
 * OnDestroy handlers through delist, and both helpers do nothing in a World without a registry.
 * Named values pass requireOneOf before they are stored. The registry's Animation phase moves the
 * particle bursts forward.
 */
#include "engine/present/RenderComponents.h"

#include <algorithm>
#include <array>

#include "engine/present/RenderRegistry.h"

namespace outpost {

namespace {

// T is the concrete component type, which selects the registry's matching add. The word `template`
// in the call is needed because c depends on T; without it the `<` would be read as less-than.
template <class T>
void enlist(T* c) {
  if (auto* reg = c->world().template system<RenderRegistry>()) reg->add(c);
}
template <class T>
void delist(T* c) {
  if (auto* reg = c->world().template system<RenderRegistry>()) reg->remove(c);
}

// The match is exact: "box" passes, "Box" throws. The message quotes the value and then lists the
// choices in array order; N is deduced from the array, so a new choice needs no count changed.
template <size_t N>
void requireOneOf(const std::string& v, const std::array<const char*, N>& allowed) {
  for (const char* a : allowed)
    if (v == a) return;
  std::string list;
  for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + "\"" + a + "\"";
  throw FieldError("\"" + v + "\" is not one of " + list);
}

}  // namespace

// ---------------------------------------------------------------- Light

void Light::reflect(TypeBuilder<Light>& b) {
  b.field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("shadows", &Light::shadows)
      .property("lightType", &Light::lightType, &Light::setLightType)
      .field("range", &Light::range);
}

void Light::setLightType(std::string t) {
  // Checked before the move, so a refused value leaves the old type in place.
  requireOneOf(t, std::array{"Directional", "Point"});
  lightType_ = std::move(t);
}

void Light::OnEnable() { enlist(this); }
void Light::OnDisable() { delist(this); }
// Delists again, so that the registry holds no pointer to a destroyed light.
void Light::OnDestroy() { delist(this); }

// ---------------------------------------------------------------- MeshRenderer

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& b) {
  b.property("shape", &MeshRenderer::shape, &MeshRenderer::setShape)
      .field("color", &MeshRenderer::color)
      .field("noise", &MeshRenderer::noise);
}

void MeshRenderer::setShape(std::string s) {
  requireOneOf(s, std::array{"box", "sphere", "capsule", "cylinder", "plane"});
  shape_ = std::move(s);
}

void MeshRenderer::OnEnable() { enlist(this); }
void MeshRenderer::OnDisable() { delist(this); }
void MeshRenderer::OnDestroy() { delist(this); }

// ---------------------------------------------------------------- TextMesh

void TextMesh::reflect(TypeBuilder<TextMesh>& b) {
  b.field("text", &TextMesh::text)
      .field("characterSize", &TextMesh::characterSize)
      .field("color", &TextMesh::color)
      .field("fontSize", &TextMesh::fontSize)
      .field("bold", &TextMesh::bold)
      .property("anchor", &TextMesh::anchor, &TextMesh::setAnchor);
}

void TextMesh::setAnchor(std::string a) {
  // The whole name is compared, so row and column must be given together: "Upper" alone throws.
  requireOneOf(a, std::array{"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                             "LowerLeft", "LowerCenter", "LowerRight"});
  anchor_ = std::move(a);
}

void TextMesh::OnEnable() { enlist(this); }
void TextMesh::OnDisable() { delist(this); }
void TextMesh::OnDestroy() { delist(this); }

// ---------------------------------------------------------------- ParticleSystem

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& b) {
  b.field("duration", &ParticleSystem::duration)
      .readOnly("isPlaying", &ParticleSystem::isPlaying)
      .readOnly("playCount", &ParticleSystem::playCount)
      .op("Play", &ParticleSystem::Play)
      .op("Stop", &ParticleSystem::Stop);
}

void ParticleSystem::Play() {
  // Nothing shows on an inactive object, so nothing is recorded either.
  if (!isActiveAndEnabled()) return;
  // A new burst replaces the running one, as a muzzle flash does at every shot.
  playing_ = true;
  elapsed_ = 0;
  // Lets advance skip the frame of the Play, whose dt is not part of the burst.
  startedFrame_ = world().frameCount();
  ++playCount_;
  history_.record(world().frameCount());
}

void ParticleSystem::advance(float dt) {
  // For example, with duration 0.25 and a dt of 0.1, a Play in frame 10 adds nothing in that
  // frame, frames 11 and 12 bring elapsed_ to 0.2, and frame 13 passes 0.25 and ends the burst.
  if (!playing_ || startedFrame_ == world().frameCount()) return;
  elapsed_ += dt;
  // A negative duration counts as 0, which ends the burst at the first frame that is counted.
  // elapsed_ keeps its last value until the next Play.
  if (elapsed_ >= std::max(0.0f, duration)) playing_ = false;
}

void ParticleSystem::OnEnable() { enlist(this); }
void ParticleSystem::OnDisable() {
  // Once delisted the system gets no more advance calls from the registry, so a burst left running
  // would still report itself as playing.
  playing_ = false;
  delist(this);
}
void ParticleSystem::OnDestroy() { delist(this); }

// ---------------------------------------------------------------- RenderRegistry

void RenderRegistry::frame(FramePhase phase, float dt) {
  // Bursts move once a frame, in this phase alone; acting in a further phase would add dt twice.
  if (phase != FramePhase::Animation) return;
  for (ParticleSystem* p : particles_) p->advance(dt);
}

}  // namespace outpost
