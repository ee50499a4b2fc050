#include "app/Meshes.h"

#include <algorithm>
#include <cctype>

namespace outpost::app {
namespace {

// Appends a triangle whose winding is front-facing for its outward normal. In the game's
// left-handed space a triangle that is counter-clockwise on screen has cross(b-a, c-a)
// pointing away from the viewer, so that cross must point against the outward normal.
void triangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  const auto& va = m.vertices[a];
  const auto& vb = m.vertices[b];
  const auto& vc = m.vertices[c];
  Vec3 n = Vec3::cross(vb.position - va.position, vc.position - va.position);
  Vec3 outward = va.normal + vb.normal + vc.normal;
  if (Vec3::dot(n, outward) > 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

void quad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  triangle(m, a, b, c);
  triangle(m, a, c, d);
}

uint32_t vertex(MeshData& m, Vec3 p, Vec3 n) {
  m.vertices.push_back({p, n});
  return uint32_t(m.vertices.size() - 1);
}

MeshData box() {
  MeshData m;
  const Vec3 normals[6] = {Vec3::right(), Vec3::left(), Vec3::up(), Vec3::down(), Vec3::forward(), Vec3::back()};
  for (Vec3 n : normals) {
    // Two axes spanning the face.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3::right() : Vec3::up();
    Vec3 v = Vec3::cross(n, u);
    Vec3 c = n * 0.5f;
    uint32_t i0 = vertex(m, c - u * 0.5f - v * 0.5f, n);
    uint32_t i1 = vertex(m, c + u * 0.5f - v * 0.5f, n);
    uint32_t i2 = vertex(m, c + u * 0.5f + v * 0.5f, n);
    uint32_t i3 = vertex(m, c - u * 0.5f + v * 0.5f, n);
    quad(m, i0, i1, i2, i3);
  }
  return m;
}

// A surface of revolution about y from a profile of (radius, y) points with their normals'
// (radial, y) parts; rings joined by quads.
struct ProfilePoint {
  float radius, y, nr, ny;
};
void revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
  uint32_t base = uint32_t(m.vertices.size());
  for (const auto& p : profile)
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * float(s) / float(segments);
      float cx = std::cos(a), sz = std::sin(a);
      vertex(m, {p.radius * cx, p.y, p.radius * sz}, Vec3{p.nr * cx, p.ny, p.nr * sz}.normalized());
    }
  const uint32_t ring = uint32_t(segments + 1);
  for (size_t r = 0; r + 1 < profile.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = base + uint32_t(r) * ring + uint32_t(s);
      uint32_t b = a + 1, c = a + ring + 1, d = a + ring;
      // Skip triangles collapsed onto a pole.
      if (profile[r].radius > 1e-6f) triangle(m, a, b, c);
      if (profile[r + 1].radius > 1e-6f) triangle(m, a, c, d);
    }
}

std::vector<ProfilePoint> hemisphereArc(float radius, float centerY, bool top, int steps) {
  std::vector<ProfilePoint> out;
  for (int i = 0; i <= steps; ++i) {
    // From the pole to the equator (top) or from the equator to the pole (bottom).
    float t = float(i) / float(steps);
    float phi = top ? (kPi / 2) * (1 - t) : -(kPi / 2) * t;
    float c = std::cos(phi), s = std::sin(phi);
    out.push_back({radius * c, centerY + radius * s, c, s});
  }
  return out;
}

MeshData sphere() {
  MeshData m;
  auto top = hemisphereArc(0.5f, 0, true, 8);
  auto bottom = hemisphereArc(0.5f, 0, false, 8);
  top.insert(top.end(), bottom.begin() + 1, bottom.end());
  revolve(m, top, 24);
  return m;
}

MeshData capsule() {
  MeshData m;
  auto top = hemisphereArc(0.5f, 0.5f, true, 6);
  auto bottom = hemisphereArc(0.5f, -0.5f, false, 6);
  top.insert(top.end(), bottom.begin(), bottom.end());
  revolve(m, top, 24);
  return m;
}

MeshData cylinder() {
  MeshData m;
  revolve(m, {{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}}, 24);
  for (float y : {1.0f, -1.0f}) {
    Vec3 n{0, y, 0};
    uint32_t center = vertex(m, {0, y, 0}, n);
    uint32_t first = uint32_t(m.vertices.size());
    for (int s = 0; s <= 24; ++s) {
      float a = 2 * kPi * float(s) / 24.0f;
      vertex(m, {0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n);
    }
    for (uint32_t s = 0; s < 24; ++s) triangle(m, center, first + s, first + s + 1);
  }
  return m;
}

MeshData plane(float half) {
  MeshData m;
  Vec3 n = Vec3::up();
  uint32_t a = vertex(m, {-half, 0, -half}, n);
  uint32_t b = vertex(m, {half, 0, -half}, n);
  uint32_t c = vertex(m, {half, 0, half}, n);
  uint32_t d = vertex(m, {-half, 0, half}, n);
  quad(m, a, b, c, d);
  return m;
}

}  // namespace

MeshData buildMesh(Shape shape) {
  switch (shape) {
    case Shape::Box: return box();
    case Shape::Sphere: return sphere();
    case Shape::Capsule: return capsule();
    case Shape::Cylinder: return cylinder();
    case Shape::Plane: return plane(5);
    case Shape::Quad: {
      // A unit quad in the xy plane facing -z (towards a camera that looks along +z).
      MeshData m;
      Vec3 n = Vec3::back();
      uint32_t a = vertex(m, {-0.5f, -0.5f, 0}, n), b = vertex(m, {0.5f, -0.5f, 0}, n);
      uint32_t c = vertex(m, {0.5f, 0.5f, 0}, n), d = vertex(m, {-0.5f, 0.5f, 0}, n);
      quad(m, a, b, c, d);
      return m;
    }
  }
  return box();
}

bool parseShape(const std::string& name, Shape& out) {
  std::string n = name;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
  static const std::pair<const char*, Shape> table[] = {{"box", Shape::Box},           {"cube", Shape::Box},
                                                        {"sphere", Shape::Sphere},     {"capsule", Shape::Capsule},
                                                        {"cylinder", Shape::Cylinder}, {"plane", Shape::Plane},
                                                        {"quad", Shape::Quad}};
  for (auto& [k, s] : table)
    if (n == k) {
      out = s;
      return true;
    }
  return false;
}

}  // namespace outpost::app
