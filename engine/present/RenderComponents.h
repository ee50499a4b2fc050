#pragma once
// The small things the renderer draws: lights, primitive meshes, 3D text, particle bursts.
// Headless they are data; each registers with the RenderRegistry while active and enabled,
// so the renderer walks short lists instead of the scene. Named values (a light's type, a
// mesh's shape, a text's anchor) are checked when set: a scene file with an unknown one
// fails with the field named instead of drawing nothing.
#include <string>

#include "engine/core/Core.h"
#include "engine/present/Tinted.h"
#include "engine/present/PlayHistory.h"

namespace outpost {

class Light : public Component {
  OUTPOST_COMPONENT(Light, Component)
 public:
  Color color{1, 1, 1, 1};
  float intensity = 1;
  bool shadows = false;
  float range = 10;  // metres; point lights only

  std::string lightType() const { return lightType_; }
  // "Directional" or "Point"; anything else throws FieldError.
  void setLightType(std::string t);
  bool isDirectional() const { return lightType_ == "Directional"; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string lightType_ = "Directional";
};

class MeshRenderer : public Component, public Tinted {
  OUTPOST_COMPONENT(MeshRenderer, Component)
 public:
  // The primitive is unit-sized; the object's scale sizes it.
  Color color{1, 1, 1, 1};
  // Strength (0 to 1) of a noise pattern made in the renderer from the surface's world
  // position: grit on ground, stains on walls, without any image file.
  float noise = 0;
  Color tint() const override { return color; }
  void setTint(Color c) override { color = c; }

  std::string shape() const { return shape_; }
  // "box", "sphere", "capsule", "cylinder" or "plane"; anything else throws FieldError.
  void setShape(std::string s);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string shape_ = "box";
};

class TextMesh : public Component {
  OUTPOST_COMPONENT(TextMesh, Component)
 public:
  std::string text;
  float characterSize = 1;  // metres per font unit
  Color color{1, 1, 1, 1};
  int fontSize = 0;  // 0: the renderer's default
  bool bold = false;

  std::string anchor() const { return anchor_; }
  // "UpperLeft" ... "LowerRight" (Upper/Middle/Lower × Left/Center/Right); else FieldError.
  void setAnchor(std::string a);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::string anchor_ = "UpperLeft";
};

// A burst of particles: Play() starts one; the renderer draws it for `duration` seconds of
// frame time.
class ParticleSystem : public Component {
  OUTPOST_COMPONENT(ParticleSystem, Component)
 public:
  float duration = 0.25f;

  void Play();
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // Seconds of frame time since the current burst began.
  float burstTime() const { return elapsed_; }
  int playCount() const { return playCount_; }
  // The frame of each Play (the console's "played" record).
  PlayHistory<uint64_t>& history() { return history_; }
  const PlayHistory<uint64_t>& history() const { return history_; }

  void advance(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool playing_ = false;
  uint64_t startedFrame_ = 0;
  float elapsed_ = 0;
  int playCount_ = 0;
  PlayHistory<uint64_t> history_;
};

}  // namespace outpost
