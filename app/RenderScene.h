#pragma once
// What one frame draws, gathered from the World before any GL call: the renderer never walks
// the scene graph itself, so the gathering is plain data that can be checked on its own.
#include <cstdint>
#include <string>
#include <vector>

#include "app/Mat4.h"
#include "app/Meshes.h"

namespace outpost::app {

struct MeshItem {
  Shape shape = Shape::Box;
  Mat4 model;
  Mat4 normal;  // rotation times inverse scale: keeps normals right under non-uniform scale
  Color color;
  float noise = 0;  // strength of the procedural surface pattern
  int layer = 0;
  bool firstPerson = false;  // below a camera: drawn in its own depth range (app/FirstPerson.h)
};

struct LightItem {
  enum class Kind { Directional, Point, Spot };
  Kind kind = Kind::Directional;
  Vec3 position;
  Vec3 direction{0, -1, 0};  // where the light shines
  Color color;
  float intensity = 1;
  float range = 10;
  bool shadows = false;
  int layer = 0;
};

// A camera-facing coloured square: particles.
struct BillboardItem {
  Vec3 position;
  float size = 0.1f;
  Color color;
  int layer = 0;
};

// Text laid out in the xy plane of `model`, one unit a pixel of `pixelSize`.
struct WorldTextItem {
  std::string text;
  Mat4 model;
  int pixelSize = 32;
  bool bold = false;
  int halign = 0, valign = 0;  // where the object's origin sits: 0 left/top, 1 centre, 2 right/bottom
  Color color;
  int layer = 0;
};

struct CameraItem {
  Vec3 position;
  Quat rotation;
  float fieldOfView = 60;
  float nearClip = 0.3f;
  float farClip = 1000;
  uint32_t cullingMask = 0xFFFFFFFFu;
  float depth = 0;
  // The sky is the haze itself, so that the far walls and the monsters coming out of the
  // distance fade into it instead of standing against a hard horizon.
  Color clearColor{0.47f, 0.52f, 0.56f, 1};
  bool clearColorBuffer = true;  // the lowest-depth camera clears; the others only clear depth
  bool overUI = false;           // drawn after the UI, over it
};

// A haze over the ground: close things keep their colour, a monster at 40 m still reads as a
// dark shape, and the arena's far side (100 m and more) is gone into the sky's colour.
struct FogSettings {
  bool enabled = true;
  Color color{0.47f, 0.52f, 0.56f, 1};
  float start = 12;
  float end = 110;
};

// Screen-space UI in pixels, origin at the bottom-left, y up.
struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct UiItem {
  enum class Kind { Rect, Text, PushClip, PopClip };
  Kind kind = Kind::Rect;
  UiRect rect;
  Color color;
  // Text
  std::string text;
  int pixelSize = 14;
  bool bold = false;
  int halign = 0;  // 0 left, 1 centre, 2 right
  int valign = 0;  // 0 top, 1 middle, 2 bottom
  bool wrap = true;
};

struct RenderScene {
  std::vector<CameraItem> cameras;  // in drawing order (ascending depth)
  std::vector<MeshItem> meshes;
  std::vector<LightItem> lights;
  std::vector<BillboardItem> billboards;
  std::vector<WorldTextItem> texts;
  FogSettings fog;
  Color ambient{0.38f, 0.4f, 0.45f, 1};
  std::vector<UiItem> ui;  // in drawing order
};

struct RenderSettings {
  bool shadows = true;
  int shadowMapSize = 2048;
  float resolutionScale = 1;
};

}  // namespace outpost::app
