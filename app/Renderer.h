#pragma once
// The GL renderer: lit primitive meshes (directional and point lights, fog, an optional
// shadow map from one directional light), particles and 3D text as camera-facing or planar
// quads, then the UI on top. GLSL is written once for both desktop GL 3.3 core and
// OpenGL ES 3.0; only the header differs.
#include <memory>
#include <string>
#include <vector>

#include "app/RenderScene.h"
#include "app/Text.h"

namespace outpost::app {

enum class GlslDialect { Desktop330, Es300 };
// The shader source with the header of the dialect in front.
std::string shaderSource(GlslDialect dialect, bool fragment, const std::string& body);

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Needs a current GL context. False (and `error`) when a shader does not build.
  bool init(GlslDialect dialect, std::string& error);
  void render(const RenderScene& scene, int width, int height, const RenderSettings& settings);
  // The default framebuffer's pixels as RGB rows from top to bottom.
  std::vector<uint8_t> readPixels(int width, int height) const;
  TextSystem& text() { return text_; }
  // Draw calls of the last frame (meshes, shadow casters, UI batches).
  int drawCalls() const { return drawCalls_; }

 private:
  struct Program;
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int count = 0;
  };
  void uploadMeshes();
  void renderShadowMap(const RenderScene& scene, const CameraItem& cam, const LightItem& light, int size,
                       Mat4& lightMatrix);
  void renderCamera(const RenderScene& scene, const CameraItem& cam, int width, int height, bool shadowOn,
                    const Mat4& lightMatrix);
  void renderUi(const std::vector<UiItem>& items, int width, int height);
  void ensureOffscreen(int w, int h);
  void ensureShadowMap(int size);

  // Quads in one batch: x, y, z, u, v, textured, r, g, b, a.
  void pushQuad(const Vec3 corners[4], float u0, float v0, float u1, float v1, bool textured, Color c,
                unsigned texture);
  void flush();
  void useDepthRange(bool firstPerson);

  TextSystem text_;
  std::unique_ptr<Program> lit_, shadow_, flat_;
  GpuMesh meshes_[6];
  unsigned batchVao_ = 0, batchVbo_ = 0;
  std::vector<float> batch_;
  Mat4 batchMatrix_;
  unsigned batchTexture_ = 0;
  bool firstPersonRange_ = false;
  unsigned whiteTexture_ = 0;
  unsigned offscreenFbo_ = 0, offscreenColor_ = 0, offscreenDepth_ = 0;
  int offscreenW_ = 0, offscreenH_ = 0;
  unsigned shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  int drawCalls_ = 0;
};

}  // namespace outpost::app
