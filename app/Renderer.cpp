/*
 * Turns one gathered frame into OpenGL draws: meshes with lights, shadows and fog, then particles
 * and world text, then the screen-space UI. A successful init must come before render, which runs
 * the shadow pass first, since every camera samples its depth texture, then the ordinary cameras,
 * the UI, and last the cameras drawn over the UI. A reduced resolution scale sends the ordinary
 * cameras through an offscreen buffer that is stretched to the window before the UI. Particles,
 * text and UI share one vertex batch, drawn with whatever GL state is current at the flush, so it
 * must be flushed before blending, matrix or clip change. All of it needs a current GL context,
 * destruction included.
 */
#include "app/Renderer.h"

#include "app/FirstPerson.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace outpost::app {
namespace {

// These two limits must match the array sizes and loop bounds written as plain 2 and 8 in the lit
// fragment shader; changing one side alone makes the uniform uploads and the shader disagree.
constexpr int kMaxDirLights = 2;
constexpr int kMaxPointLights = 8;

// The shadow coordinate is computed from the world position, so uShadowMat must be the same
// projection times view that the shadow pass drew with.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(uNormalMat) * aNormal;
  vShadow = uShadowMat * w;
  gl_Position = uViewProj * w;
}
)";

// Back faces flip their normal, so both sides of a surface are lit. Point lights fade with the
// square of the remaining range: with range 10 at distance 5 the factor is 0.5 squared, 0.25. The
// pattern's octave weights add up to 1, so at uNoise 1 the colour is scaled by 0.45 to 1.55, and
// at 0.5 by 0.725 to 1.275. It follows world position, so a moving mesh slides through it. Points
// outside the shadow map count as lit.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDir[2];
uniform vec3 uDirColor[2];
uniform int uPointCount;
uniform vec4 uPointPosRange[8];
uniform vec3 uPointColor[8];
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uShadowOn;
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform float uNoise;
layout(location = 0) out vec4 fragColor;

// Value noise of the world position: a surface pattern (grit, stains, worn patches) made
// here instead of read from an image. Three octaves: patches of metres, blotches, grain.
float hash3(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float valueNoise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(hash3(i), hash3(i + vec3(1, 0, 0)), f.x),
                 mix(hash3(i + vec3(0, 1, 0)), hash3(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(hash3(i + vec3(0, 0, 1)), hash3(i + vec3(1, 0, 1)), f.x),
                 mix(hash3(i + vec3(0, 1, 1)), hash3(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
float surfacePattern(vec3 p) {
  return 0.5 * valueNoise(p * 0.3) + 0.3 * valueNoise(p * 1.6) + 0.2 * valueNoise(p * 7.0);
}

float shadowFactor(float ndotl) {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  // Surfaces turned away from the light need more bias against self-shadowing stripes.
  p.z -= mix(0.004, 0.0008, ndotl);
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float s = 0.0;
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
  s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
  return s * 0.25;
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light = uAmbient;
  for (int i = 0; i < 2; ++i) {
    if (i >= uDirCount) break;
    float d = max(dot(n, -uDirDir[i]), 0.0);
    if (i == 0 && uShadowOn != 0) d *= shadowFactor(d);
    light += uDirColor[i] * d;
  }
  for (int i = 0; i < 8; ++i) {
    if (i >= uPointCount) break;
    vec3 toLight = uPointPosRange[i].xyz - vWorld;
    float dist = length(toLight);
    float range = uPointPosRange[i].w;
    float att = clamp(1.0 - dist / range, 0.0, 1.0);
    att *= att;
    light += uPointColor[i] * max(dot(n, toLight / max(dist, 1e-4)), 0.0) * att;
  }
  vec3 albedo = uColor.rgb;
  if (uNoise > 0.0) albedo *= mix(1.0, 0.45 + 1.1 * surfacePattern(vWorld), uNoise);
  vec3 c = albedo * light;
  float fog = clamp((length(vWorld - uCameraPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
  fragColor = vec4(mix(c, uFogColor, fog), uColor.a);
}
)";

const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uLightMVP;
void main() { gl_Position = uLightMVP * vec4(aPos, 1.0); }
)";

// Nothing to output: the depth buffer is written by the rasteriser, and the shadow framebuffer has
// no colour attachment.
const char* kShadowFragment = R"(
void main() {}
)";

// The third uv component is a flag rather than a coordinate; it lets solid and textured quads
// share one vertex format and one draw.
const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec3 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// Glyph textures carry coverage in their red channel, which scales the vertex alpha. With the flag
// at 0 the texture is ignored and the quad is solid.
const char* kFlatFragment = R"(
in vec3 vUv;
in vec4 vColor;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() {
  float a = vUv.z > 0.5 ? texture(uTex, vUv.xy).r : 1.0;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Returns the shader name, or 0 with `error` holding the stage and the driver's log; the failed
// shader is already deleted, so the caller has nothing to free.
unsigned compile(GLenum type, const std::string& src, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// GLSL wants #version ahead of everything else, so shader bodies must not carry their own. ES
// fragment shaders have no default precision for floats or for sampler2DShadow, hence the extra
// lines there.
std::string shaderSource(GlslDialect dialect, bool fragment, const std::string& body) {
  std::string header = dialect == GlslDialect::Desktop330 ? "#version 330 core\n" : "#version 300 es\n";
  if (dialect == GlslDialect::Es300)
    header += fragment ? "precision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
                       : "precision highp float;\n";
  return header + body;
}

// Owns one linked GL program and remembers its uniform locations by name, so that the driver is
// asked once per name.
struct Renderer::Program {
  GLuint id = 0;
  std::map<std::string, GLint> locations;
  GLint loc(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    // A name the linker dropped gives -1, which is cached as well; glUniform calls ignore location
    // -1, so an unused uniform does no harm.
    GLint l = glGetUniformLocation(id, name.c_str());
    locations[name] = l;
    return l;
  }
  ~Program() {
    if (id) glDeleteProgram(id);
  }
  // Compiles both stages and links them; null with `error` set if any step fails, with what was
  // created until then released.
  static std::unique_ptr<Program> build(GlslDialect d, const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, shaderSource(d, false, vs), error);
    if (!v) return nullptr;
    GLuint f = compile(GL_FRAGMENT_SHADER, shaderSource(d, true, fs), error);
    if (!f) {
      glDeleteShader(v);
      return nullptr;
    }
    auto p = std::make_unique<Program>();
    p->id = glCreateProgram();
    glAttachShader(p->id, v);
    glAttachShader(p->id, f);
    glLinkProgram(p->id);
    // Deleting an attached shader only marks it; GL frees it once the program itself goes away.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
      error = std::string("link: ") + log;
      // Dropping `p` here runs ~Program, which deletes the program that failed to link.
      return nullptr;
    }
    return p;
  }
};

// Defined below Program because a std::unique_ptr to it can only be destroyed where the type is
// complete.
Renderer::Renderer() = default;

// A zero name means the object was never created, for example the offscreen buffer when every
// frame ran at full scale.
Renderer::~Renderer() {
  for (auto& m : meshes_) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
  }
  if (batchVao_) glDeleteVertexArrays(1, &batchVao_);
  if (batchVbo_) glDeleteBuffers(1, &batchVbo_);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  if (offscreenFbo_) glDeleteFramebuffers(1, &offscreenFbo_);
  if (offscreenColor_) glDeleteRenderbuffers(1, &offscreenColor_);
  if (offscreenDepth_) glDeleteRenderbuffers(1, &offscreenDepth_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
}

// False only when a shader program fails to build, so `error` can be set on a true return as well:
// a text failure is reported that way.
bool Renderer::init(GlslDialect dialect, std::string& error) {
  lit_ = Program::build(dialect, kLitVertex, kLitFragment, error);
  if (!lit_) return false;
  shadow_ = Program::build(dialect, kShadowVertex, kShadowFragment, error);
  if (!shadow_) return false;
  flat_ = Program::build(dialect, kFlatVertex, kFlatFragment, error);
  if (!flat_) return false;
  uploadMeshes();

  glGenVertexArrays(1, &batchVao_);
  glGenBuffers(1, &batchVbo_);
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  // Ten floats a vertex: position (3), uv and texture flag (3), colour (4), at byte offsets 0, 12
  // and 24. pushQuad writes this layout and flush divides by the same 10.
  const GLsizei stride = 10 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glBindVertexArray(0);

  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  const uint8_t white = 255;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  // The default minifying filter wants mipmaps; this texture has none and would count as
  // incomplete without the change.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Untextured quads pass batchTexture_ back to pushQuad, so it starts out as a texture that
  // really exists.
  batchTexture_ = whiteTexture_;

  std::string textError;
  if (!text_.init(textError)) error = textError;  // not fatal: the picture goes on without text
  return true;
}

void Renderer::uploadMeshes() {
  const Shape shapes[6] = {Shape::Box, Shape::Sphere, Shape::Capsule, Shape::Cylinder, Shape::Plane, Shape::Quad};
  for (Shape s : shapes) {
    MeshData d = buildMesh(s);
    // Draws look meshes up by int(shape), so a new Shape needs an entry in the list above and a
    // slot in meshes_.
    GpuMesh& g = meshes_[int(s)];
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    // The vertex array records the attribute pointers and the index buffer binding, so it has to
    // be bound before both; drawing later needs only the vertex array.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshData::Vertex)), d.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex),
                          reinterpret_cast<void*>(sizeof(Vec3)));
    g.count = int(d.indices.size());
  }
  // Unbound so that a later index buffer binding cannot replace the one recorded in the last mesh.
  glBindVertexArray(0);
}

// Creates the objects on first use and reallocates their storage only when the size changes. The
// framebuffer binding is left changed after a resize, so the caller binds its target afterwards.
void Renderer::ensureOffscreen(int w, int h) {
  if (offscreenFbo_ && offscreenW_ == w && offscreenH_ == h) return;
  if (!offscreenFbo_) {
    glGenFramebuffers(1, &offscreenFbo_);
    glGenRenderbuffers(1, &offscreenColor_);
    glGenRenderbuffers(1, &offscreenDepth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, offscreenColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, offscreenDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, offscreenFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, offscreenColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, offscreenDepth_);
  offscreenW_ = w;
  offscreenH_ = h;
}

// Same scheme as ensureOffscreen: one depth texture, reallocated when the size setting changes.
void Renderer::ensureShadowMap(int size) {
  if (shadowFbo_ && shadowSize_ == size) return;
  if (!shadowFbo_) {
    glGenFramebuffers(1, &shadowFbo_);
    glGenTextures(1, &shadowTex_);
  }
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Together with the compare mode below, linear filtering makes each lookup blend several depth
  // comparisons; the shader averages four such lookups for soft edges.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A sampler2DShadow needs compare mode on. A lookup yields 1 (lit) where the tested depth is
  // less than or equal to the stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  // With depth as the only attachment, colour drawing and reading are switched off. This state
  // belongs to the framebuffer, so setting it here is enough.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  shadowSize_ = size;
}

void Renderer::render(const RenderScene& scene, int width, int height, const RenderSettings& settings) {
  // Counts the draws of all passes, so it restarts with each frame, even one with no area to draw.
  drawCalls_ = 0;
  if (width <= 0 || height <= 0) return;
  // At 1920 x 1080 a scale of 0.5 gives a 960 x 540 scene, and 0.1 is raised to 0.25, giving 480 x
  // 270. The UI keeps the full size.
  const float scale = std::clamp(settings.resolutionScale, 0.25f, 1.0f);
  const int sceneW = std::max(1, int(float(width) * scale)), sceneH = std::max(1, int(float(height) * scale));
  const bool offscreen = sceneW != width || sceneH != height;

  // Only one light can cast shadows: the first directional one that asks for it.
  const LightItem* sun = nullptr;
  for (const auto& l : scene.lights)
    if (l.kind == LightItem::Kind::Directional && l.shadows) {
      sun = &l;
      break;
    }
  const bool shadowOn = settings.shadows && sun && !scene.cameras.empty();
  Mat4 lightMatrix;
  // The map is fitted to the first camera only and reused by the others. This must run before the
  // target is bound below, as it leaves its own framebuffer and viewport set.
  if (shadowOn) renderShadowMap(scene, scene.cameras.front(), *sun, std::clamp(settings.shadowMapSize, 256, 4096),
                                lightMatrix);

  if (offscreen) ensureOffscreen(sceneW, sceneH);
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? offscreenFbo_ : 0);
  glViewport(0, 0, sceneW, sceneH);
  // glClear obeys the depth mask, so depth writes must be on for the clear to reach the depth
  // buffer.
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const auto& cam : scene.cameras)
    if (!cam.overUI) renderCamera(scene, cam, sceneW, sceneH, shadowOn, lightMatrix);

  if (offscreen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreenFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Copies colour only; depth stays behind, which is fine because each later camera clears depth
    // before drawing.
    glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, width, height);
  // An over-UI camera has to leave clearColorBuffer off, or its clear would wipe what is drawn
  // here.
  renderUi(scene.ui, width, height);
  // Models shown inside UI panels: over the UI, at the screen's full size.
  for (const auto& cam : scene.cameras)
    if (cam.overUI) renderCamera(scene, cam, width, height, shadowOn, lightMatrix);
}

// Draws the scene's depth as the light sees it and returns in `lightMatrix` the matrix that the
// lit shader needs to look it up.
void Renderer::renderShadowMap(const RenderScene& scene, const CameraItem& cam, const LightItem& light, int size,
                               Mat4& lightMatrix) {
  ensureShadowMap(size);
  // One ortho box around the part of the view nearest the camera, where shadows read best.
  const float extent = std::min(30.0f, cam.farClip * 0.5f);
  // With a far clip of 60 or more the extent is 30: a box 60 units across, centred 18 units ahead
  // of the camera.
  Vec3 center = cam.position + (cam.rotation * Vec3::forward()) * (extent * 0.6f);
  Vec3 dir = light.direction.normalized();
  // A direction that does not come out at unit length, such as a zero vector, falls back to
  // shining straight down.
  if (dir.sqrMagnitude() < 0.5f) dir = Vec3::down();
  // An up vector parallel to the light leaves the rotation undefined, so near-vertical light uses
  // forward instead.
  Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3::forward() : Vec3::up();
  Quat rot = Quat::lookRotation(dir, up);
  // Snap to texels so the map does not shimmer as the camera moves.
  const float texel = 2 * extent / float(size);
  // Snapping happens in light space, where texels line up with x and y. With extent 30 and size
  // 2048 a texel is about 0.0293, so x = 1.0 becomes 34 texels, about 0.996. Depth needs no
  // snapping, as moving along the light shifts no texel.
  Vec3 lc = rot.inverse() * center;
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  center = rot * lc;
  // The eye sits 100 units back along the light, so the 0.1 to 200 depth span takes in casters
  // about 100 units either side of the centre.
  Mat4 view = Mat4::view(center - dir * 100.0f, rot);
  Mat4 proj = orthographic(-extent, extent, -extent, extent, 0.1f, 200.0f);
  lightMatrix = proj * view;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Both faces are drawn, so a surface casts a shadow whichever side it turns to the light.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths away from the light, more on steep slopes, so that surfaces do not shadow
  // themselves; the shader's own bias adds to this.
  glPolygonOffset(2.0f, 4.0f);
  glUseProgram(shadow_->id);
  const GLint mvp = shadow_->loc("uLightMVP");
  for (const auto& m : scene.meshes) {
    // Uses the same 0.99 alpha limit as renderCamera, so whatever is drawn blended casts no
    // shadow.
    if (m.color.a < 0.99f || m.shape == Shape::Quad) continue;
    Mat4 full = lightMatrix * m.model;
    glUniformMatrix4fv(mvp, 1, GL_FALSE, full.data());
    const GpuMesh& g = meshes_[int(m.shape)];
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  // Left on, the offset would also shift the depths of the camera passes.
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws one camera's view into the bound framebuffer: opaque meshes, transparent meshes, then
// particles and world text. It sets the GL state it relies on, as earlier passes leave theirs
// behind.
void Renderer::renderCamera(const RenderScene& scene, const CameraItem& cam, int width, int height, bool shadowOn,
                            const Mat4& lightMatrix) {
  if (cam.clearColorBuffer) {
    glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // Keeps near above zero and far beyond near, since the perspective division breaks down
  // otherwise.
  const float nearClip = std::max(0.01f, cam.nearClip);
  const float farClip = std::max(nearClip + 0.01f, cam.farClip);
  const Mat4 view = Mat4::view(cam.position, cam.rotation);
  const Mat4 viewProj =
      Mat4::perspective(std::clamp(cam.fieldOfView, 1.0f, 179.0f), float(width) / float(height), nearClip, farClip) *
      view;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  // useDepthRange skips the GL call when its flag already matches. The previous camera ended by
  // setting the full range behind the flag's back, so the flag is set to the opposite value to
  // force a real call.
  firstPersonRange_ = true;
  useDepthRange(false);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);

  glUseProgram(lit_->id);
  glUniformMatrix4fv(lit_->loc("uViewProj"), 1, GL_FALSE, viewProj.data());
  glUniformMatrix4fv(lit_->loc("uShadowMat"), 1, GL_FALSE, lightMatrix.data());
  glUniform3f(lit_->loc("uAmbient"), scene.ambient.r, scene.ambient.g, scene.ambient.b);
  glUniform3f(lit_->loc("uCameraPos"), cam.position.x, cam.position.y, cam.position.z);
  // Without scene fog the view still fades into the clear colour before the far clip, so the
  // render-distance setting cuts nothing off abruptly.
  FogSettings fog = scene.fog;
  if (!fog.enabled) {
    fog.color = cam.clearColor;
    // With a far clip of 1000, fading starts at 700 and is complete at 1000.
    fog.start = farClip * 0.7f;
    fog.end = farClip;
  }
  glUniform3f(lit_->loc("uFogColor"), fog.color.r, fog.color.g, fog.color.b);
  // Capping the end at the far clip means geometry is wholly fog-coloured by the time it gets cut.
  // With the default 12 to 110 a point 61 units away is half fogged.
  glUniform2f(lit_->loc("uFogRange"), fog.start, std::min(fog.end, farClip));

  float dirDir[kMaxDirLights * 3] = {}, dirColor[kMaxDirLights * 3] = {};
  float pointPos[kMaxPointLights * 4] = {}, pointColor[kMaxPointLights * 3] = {};
  int nd = 0, np = 0;
  // The shadowing light goes first: the shader shadows light 0 only.
  std::vector<const LightItem*> lights;
  // Layers map to mask bits; `& 31` keeps the shift within 32 bits, so layer 33 shares bit 1.
  for (const auto& l : scene.lights)
    if (cam.cullingMask & (1u << (l.layer & 31))) lights.push_back(&l);
  // A stable sort keeps the scene's order among the rest, which decides who is left out once the
  // light arrays are full.
  std::stable_sort(lights.begin(), lights.end(), [](const LightItem* a, const LightItem* b) {
    return a->shadows && a->kind == LightItem::Kind::Directional && !(b->shadows && b->kind == LightItem::Kind::Directional);
  });
  bool firstDirShadows = false;
  for (const LightItem* l : lights) {
    if (l->kind == LightItem::Kind::Directional) {
      if (nd >= kMaxDirLights) continue;
      // If this camera's mask hides the shadowing light, another light takes slot 0, and shadows
      // must stay off unless that one casts them too.
      if (nd == 0) firstDirShadows = l->shadows;
      Vec3 d = l->direction.normalized();
      dirDir[nd * 3] = d.x, dirDir[nd * 3 + 1] = d.y, dirDir[nd * 3 + 2] = d.z;
      dirColor[nd * 3] = l->color.r * l->intensity, dirColor[nd * 3 + 1] = l->color.g * l->intensity,
      dirColor[nd * 3 + 2] = l->color.b * l->intensity;
      ++nd;
    } else {
      if (np >= kMaxPointLights) continue;
      pointPos[np * 4] = l->position.x, pointPos[np * 4 + 1] = l->position.y, pointPos[np * 4 + 2] = l->position.z;
      // The shader divides by the range, so it must not be zero.
      pointPos[np * 4 + 3] = std::max(0.01f, l->range);
      pointColor[np * 3] = l->color.r * l->intensity, pointColor[np * 3 + 1] = l->color.g * l->intensity,
      pointColor[np * 3 + 2] = l->color.b * l->intensity;
      ++np;
    }
  }
  glUniform1i(lit_->loc("uDirCount"), nd);
  glUniform3fv(lit_->loc("uDirDir"), kMaxDirLights, dirDir);
  glUniform3fv(lit_->loc("uDirColor"), kMaxDirLights, dirColor);
  glUniform1i(lit_->loc("uPointCount"), np);
  glUniform4fv(lit_->loc("uPointPosRange"), kMaxPointLights, pointPos);
  glUniform3fv(lit_->loc("uPointColor"), kMaxPointLights, pointColor);
  const bool shadows = shadowOn && firstDirShadows;
  glUniform1i(lit_->loc("uShadowOn"), shadows ? 1 : 0);
  // The shadow map has unit 1 to itself, as flush binds its textures on unit 0; the active unit is
  // set back afterwards.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
  glUniform1i(lit_->loc("uShadowMap"), 1);
  // The size is still zero until a shadow map has been made, and the shader reads the texel size
  // only with shadows on.
  if (shadowSize_ > 0) glUniform2f(lit_->loc("uShadowTexel"), 1.0f / float(shadowSize_), 1.0f / float(shadowSize_));
  glActiveTexture(GL_TEXTURE0);

  const GLint uModel = lit_->loc("uModel"), uNormal = lit_->loc("uNormalMat"), uColor = lit_->loc("uColor");
  const GLint uNoise = lit_->loc("uNoise");
  // Opaque first; transparent ones after, blended, without writing depth.
  std::vector<const MeshItem*> transparent;
  const Vec3 camForward = cam.rotation * Vec3::forward();
  for (const auto& m : scene.meshes) {
    if (!(cam.cullingMask & (1u << (m.layer & 31)))) continue;
    // Far-clip culling by a bounding sphere: what lies wholly beyond the far plane costs nothing.
    Vec3 center{m.model.at(0, 3), m.model.at(1, 3), m.model.at(2, 3)};
    // The longest of the matrix's first three columns is the largest axis scale. For a plane
    // scaled by 3 the radius becomes 3 * 7.1 = 21.3.
    float radius = 0;
    for (int c = 0; c < 3; ++c)
      radius = std::max(radius, Vec3{m.model.at(0, c), m.model.at(1, c), m.model.at(2, c)}.magnitude());
    radius *= m.shape == Shape::Plane ? 7.1f : 1.0f;  // half-diagonal of the 10 m plane, else half a unit and more
    float along = Vec3::dot(center - cam.position, camForward);
    // Drops a mesh only if its whole sphere lies beyond the far plane or behind the camera; one
    // that straddles either is drawn.
    if (along - radius > farClip || along + radius < 0) continue;
    if (m.color.a < 0.99f) {
      transparent.push_back(&m);
      continue;
    }
    useDepthRange(m.firstPerson);
    glUniformMatrix4fv(uModel, 1, GL_FALSE, m.model.data());
    glUniformMatrix4fv(uNormal, 1, GL_FALSE, m.normal.data());
    glUniform4f(uColor, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform1f(uNoise, m.noise);
    const GpuMesh& g = meshes_[int(m.shape)];
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  if (!transparent.empty()) {
    // Farthest first, because blending needs what lies behind to be there already. The order goes
    // by mesh origins, not by triangles.
    std::sort(transparent.begin(), transparent.end(), [&](const MeshItem* a, const MeshItem* b) {
      Vec3 pa{a->model.at(0, 3), a->model.at(1, 3), a->model.at(2, 3)};
      Vec3 pb{b->model.at(0, 3), b->model.at(1, 3), b->model.at(2, 3)};
      return Vec3::distance(pa, cam.position) > Vec3::distance(pb, cam.position);
    });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces still test against opaque depth but do not write their own, so they
    // cannot hide one another.
    glDepthMask(GL_FALSE);
    for (const MeshItem* m : transparent) {
      useDepthRange(m->firstPerson);
      glUniformMatrix4fv(uModel, 1, GL_FALSE, m->model.data());
      glUniformMatrix4fv(uNormal, 1, GL_FALSE, m->normal.data());
      glUniform4f(uColor, m->color.r, m->color.g, m->color.b, m->color.a);
      glUniform1f(uNoise, m->noise);
      const GpuMesh& g = meshes_[int(m->shape)];
      glBindVertexArray(g.vao);
      glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
      ++drawCalls_;
    }
  }
  glBindVertexArray(0);
  // Particles and text belong to the world's part of the depth buffer, even after a first-person
  // mesh was drawn last.
  useDepthRange(false);

  // Particles and 3D text: blended quads, depth-tested against the scene.
  if (!scene.billboards.empty() || !scene.texts.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(flat_->id);
    glUniform1i(flat_->loc("uTex"), 0);
    // flush reads this matrix at draw time, so it may only change while the batch is empty.
    batchMatrix_ = viewProj;
    const Vec3 right = cam.rotation * Vec3::right(), up = cam.rotation * Vec3::up();
    // Sparks and flashes add light to what lies behind them: a flash brightens, never greys.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (const auto& b : scene.billboards) {
      if (!(cam.cullingMask & (1u << (b.layer & 31)))) continue;
      // Corners are built from the camera's own right and up axes, so each square faces the view;
      // halving makes `size` the full edge length.
      Vec3 r = right * (b.size * 0.5f), u = up * (b.size * 0.5f);
      Vec3 q[4] = {b.position - r - u, b.position + r - u, b.position + r + u, b.position - r + u};
      pushQuad(q, 0, 0, 1, 1, false, b.color, batchTexture_);
    }
    // The queued particles must be drawn while additive blending is still set.
    flush();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const auto& t : scene.texts) {
      if (!(cam.cullingMask & (1u << (t.layer & 31)))) continue;
      const UiRect rect{0, 0, 0, 0};
      // A zero-size rectangle at the origin makes the alignment place the text around the model's
      // own origin; the model matrix then carries the glyph corners into the world.
      for (const auto& g : text_.layout(t.text, t.pixelSize, t.bold, rect, t.halign, t.valign, false)) {
        Vec3 q[4] = {t.model.transformPoint({g.x0, g.y0, 0}), t.model.transformPoint({g.x1, g.y0, 0}),
                     t.model.transformPoint({g.x1, g.y1, 0}), t.model.transformPoint({g.x0, g.y1, 0})};
        pushQuad(q, g.u0, g.v0, g.u1, g.v1, true, t.color, g.texture);
      }
    }
    // Empties the batch before renderUi swaps the matrix for its pixel projection.
    flush();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDepthRange(0.0, 1.0);  // the shadow pass and the next camera expect the whole range
}

// The view model (what hangs below a camera) owns the front of the depth buffer: it is always
// in front of the world, and still sorted by depth among its own parts.
void Renderer::useDepthRange(bool firstPerson) {
  if (firstPerson == firstPersonRange_) return;
  firstPersonRange_ = firstPerson;
  if (firstPerson)
    glDepthRange(0.0, kFirstPersonDepth);
  else
    glDepthRange(kFirstPersonDepth, 1.0);
}

// Queues one quad as two triangles. The batch holds a single texture at a time, so a new texture
// draws what is waiting first, which also keeps the drawing order. Solid quads pass the current
// texture and thus join a text batch without a break.
void Renderer::pushQuad(const Vec3 corners[4], float u0, float v0, float u1, float v1, bool textured, Color c,
                        unsigned texture) {
  if (texture != batchTexture_ && !batch_.empty()) flush();
  batchTexture_ = texture;
  // Corner i takes uv i, so callers pass corners in this order: (u0, v0), (u1, v0), (u1, v1), (u0,
  // v1).
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  // Two triangles sharing the diagonal from corner 0 to corner 2; six vertices of ten floats make
  // 60 floats a quad.
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) {
    const Vec3& p = corners[i];
    batch_.insert(batch_.end(), {p.x, p.y, p.z, uv[i][0], uv[i][1], textured ? 1.0f : 0.0f, c.r, c.g, c.b, c.a});
  }
}

// Draws and empties the batch; does nothing when it is empty, so it can be called freely ahead of
// any state change.
void Renderer::flush() {
  if (batch_.empty()) return;
  glUseProgram(flat_->id);
  glUniformMatrix4fv(flat_->loc("uMatrix"), 1, GL_FALSE, batchMatrix_.data());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, batchTexture_ ? batchTexture_ : whiteTexture_);
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  // Replaces the whole buffer store each time, so the driver need not wait for an earlier draw
  // still reading the old one.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(float)), batch_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size() / 10));
  glBindVertexArray(0);
  batch_.clear();
  ++drawCalls_;
}

// Draws items strictly in list order, later ones on top; with depth testing off, order alone
// decides what covers what.
void Renderer::renderUi(const std::vector<UiItem>& items, int width, int height) {
  if (items.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target stays opaque: 0.5 over 1 gives 0.5 + 1 * 0.5 = 1,
  // where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(flat_->id);
  glUniform1i(flat_->loc("uTex"), 0);
  // One unit is one pixel with the origin at the bottom-left, which is also how glScissor counts,
  // so clip rectangles need no flipping.
  batchMatrix_ = orthographic(0, float(width), 0, float(height), -1, 1);
  std::vector<UiRect> clips;
  auto applyClip = [&] {
    if (clips.empty()) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    const UiRect& c = clips.back();
    glEnable(GL_SCISSOR_TEST);
    // Rounds outwards so that partly covered pixels stay visible: x 10.4 with width 5.2 becomes 10
    // to 16, six pixels.
    int x0 = int(std::floor(c.x)), y0 = int(std::floor(c.y));
    int x1 = int(std::ceil(c.x + c.w)), y1 = int(std::ceil(c.y + c.h));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  };
  for (const UiItem& it : items) {
    switch (it.kind) {
      case UiItem::Kind::Rect: {
        if (it.color.a <= 0 || it.rect.w <= 0 || it.rect.h <= 0) break;
        const UiRect& r = it.rect;
        Vec3 q[4] = {{r.x, r.y, 0}, {r.x + r.w, r.y, 0}, {r.x + r.w, r.y + r.h, 0}, {r.x, r.y + r.h, 0}};
        pushQuad(q, 0, 0, 1, 1, false, it.color, batchTexture_);
        break;
      }
      case UiItem::Kind::Text:
        for (const auto& g : text_.layout(it.text, it.pixelSize, it.bold, it.rect, it.halign, it.valign, it.wrap)) {
          Vec3 q[4] = {{g.x0, g.y0, 0}, {g.x1, g.y0, 0}, {g.x1, g.y1, 0}, {g.x0, g.y1, 0}};
          pushQuad(q, g.u0, g.v0, g.u1, g.v1, true, it.color, g.texture);
        }
        break;
      case UiItem::Kind::PushClip: {
        // Quads queued so far belong to the previous clip and must be drawn before the scissor
        // changes.
        flush();
        UiRect c = it.rect;
        if (!clips.empty()) {
          // Nested clips intersect.
          const UiRect& p = clips.back();
          float x0 = std::max(c.x, p.x), y0 = std::max(c.y, p.y);
          float x1 = std::min(c.x + c.w, p.x + p.w), y1 = std::min(c.y + c.h, p.y + p.h);
          // A parent spanning x 0 to 100 and a child spanning 50 to 150 leave 50 to 100.
          // Rectangles that do not meet give zero size, which hides everything until the matching
          // pop.
          c = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        clips.push_back(c);
        applyClip();
        break;
      }
      case UiItem::Kind::PopClip:
        flush();
        // A pop without a push is ignored; popping the last clip turns the scissor off through
        // applyClip.
        if (!clips.empty()) clips.pop_back();
        applyClip();
        break;
    }
  }
  flush();
  // Clears and blits obey the scissor too, so a clip left open by the list must not reach the
  // cameras that follow or the next frame.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Reads the window's framebuffer back as tightly packed RGB with the top row first, the layout
// encodePng takes with 3 channels.
std::vector<uint8_t> Renderer::readPixels(int width, int height) const {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  if (width <= 0 || height <= 0) return rgb;
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads four channels and drops alpha below, since RGBA bytes are the format that OpenGL ES
  // accepts for any normalised colour buffer.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom to top.
  for (int y = 0; y < height; ++y) {
    // With height 3, output row 0 comes from GL row 2 and output row 2 from GL row 0.
    const uint8_t* src = rgba.data() + size_t(height - 1 - y) * width * 4;
    uint8_t* dst = rgb.data() + size_t(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3] = src[x * 4];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return rgb;
}

}  // namespace outpost::app
