/*
 * Builds a tiled navigation mesh from static triangles with Recast and answers nearest-point and
 * path queries on it with Detour. NavGeometry gathers triangles and also keeps shapes with volume
 * as sets of planes. NavMesh::build checks its input, runs buildTile for each cell of the tile
 * grid, adds the results to the mesh, lowers them with snapHeights and sets up the path search
 * last. The queries share one Detour query object and one remembered answer in Impl, even though
 * they are const, so calls on the same mesh must not run at the same time.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DetourCommon.h"
#include "DetourNavMeshBuilder.h"
#include "Recast.h"
#include "engine/nav/NavMeshImpl.h"

namespace outpost {

// ---------------------------------------------------------------- geometry

void NavGeometry::appendSolid(const std::vector<Vec3>& verts, const std::vector<int>& idx) {
  // Sums six times the signed volume of the tetrahedra between the origin and each triangle. For a
  // closed shape the sign tells whether the triangles face outwards, wherever the origin lies.
  double volume = 0;
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    Vec3 a = verts[idx[i]], b = verts[idx[i + 1]], c = verts[idx[i + 2]];
    volume += Vec3::dot(a, Vec3::cross(b, c));
  }
  const bool flip = volume < 0;
  // Taken before the vertices are appended: with 4 vertices already stored, the shape's own index
  // 0 becomes 4.
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), verts.begin(), verts.end());
  // The bounds start inside out, so the first vertex sets both ends.
  Solid solid{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}, {}};
  for (const Vec3& v : verts) {
    solid.min = {std::min(solid.min.x, v.x), std::min(solid.min.y, v.y), std::min(solid.min.z, v.z)};
    solid.max = {std::max(solid.max.x, v.x), std::max(solid.max.y, v.y), std::max(solid.max.z, v.z)};
  }
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    indices.push_back(base + idx[i]);
    // Swapping the last two corners reverses the winding, so that the faces of an inward-facing
    // shape point outwards.
    indices.push_back(base + idx[flip ? i + 2 : i + 1]);
    indices.push_back(base + idx[flip ? i + 1 : i + 2]);
    Vec3 a = verts[idx[i]], b = verts[idx[flip ? i + 2 : i + 1]], c = verts[idx[flip ? i + 1 : i + 2]];
    Vec3 n = Vec3::cross(b - a, c - a);
    // A triangle with almost no area has no usable normal. Its indices stay, but it adds no plane.
    if (n.sqrMagnitude() < 1e-12f) continue;
    n = n.normalized();
    // A point p is on the inner side of this face when dot(n, p) < d. insideSolid asks this of all
    // faces, which describes a convex shape fully and a concave one only in part.
    solid.planes.emplace_back(n, Vec3::dot(n, a));
  }
  // Shapes without volume still add their triangles, but they have no inside to clear.
  if (std::fabs(volume) > 1e-9 && !solid.planes.empty()) solids.push_back(std::move(solid));
}

// A flat rectangle centred on c, written straight to the lists. It has no volume, so it adds no
// solid.
void NavGeometry::addGround(Vec3 c, float sx, float sz) {
  const int base = static_cast<int>(vertices.size());
  const float hx = sx / 2, hz = sz / 2;
  vertices.push_back({c.x - hx, c.y, c.z - hz});
  vertices.push_back({c.x + hx, c.y, c.z - hz});
  vertices.push_back({c.x + hx, c.y, c.z + hz});
  vertices.push_back({c.x - hx, c.y, c.z + hz});
  // cross(b - a, c - a) must point up (+y).
  for (int i : {0, 2, 1, 0, 3, 2}) indices.push_back(base + i);
}

void NavGeometry::addBox(Vec3 c, Vec3 size) {
  Vec3 h = size * 0.5f;
  std::vector<Vec3> v;
  // Bits 0, 1 and 2 of i choose the side in x, y and z: corner 5 is +x, -y, +z.
  for (int i = 0; i < 8; ++i)
    v.push_back({c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z)});
  // Two triangles a face; appendSolid settles which way they face.
  const std::vector<int> idx = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  appendSolid(v, idx);
}

// ---------------------------------------------------------------- mesh

NavMesh::Impl::~Impl() {
  // The query refers to the mesh, so it goes first. Both functions accept null, which lets a mesh
  // that build abandoned half made be released here too.
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

// Finds the polygon and point nearest to p by widening a search box step by step. The last
// question is remembered, hit or miss, so repeating it costs no search. On false, out holds no
// usable point. The memory knows nothing of the tiles, so code that changed them after build would
// have to reset it.
bool NavMesh::Impl::nearest(const float* p, float maxHalf, dtPolyRef& ref, float* out) const {
  // Compared bit for bit: the answer given is exactly the one the search would give.
  if (std::memcmp(p, last_.p, sizeof last_.p) != 0 || std::memcmp(&maxHalf, &last_.maxHalf, sizeof maxHalf) != 0) {
    std::memcpy(last_.p, p, sizeof last_.p);
    last_.maxHalf = maxHalf;
    last_.found = false;
    // Start small: the common case (a point on or just above the floor) then costs one tile.
    for (float h = 2;; h *= 4) {
      // With maxHalf 512 the half widths tried are 2, 8, 32, 128 and 512; with 8 they are 2 and 8.
      h = std::min(h, maxHalf);
      // The vertical reach is at least twice the agent's height, even while the box is still
      // narrow.
      const float ext[3] = {h, std::max(h, settings.agentHeight * 2), h};
      last_.ref = 0;
      // Detour reports success for an empty box too and leaves the ref at 0, so both are tested.
      if (dtStatusSucceed(query->findNearestPoly(p, ext, &filter, &last_.ref, last_.out)) && last_.ref) {
        last_.found = true;
        break;
      }
      if (h >= maxHalf) break;
    }
  }
  ref = last_.ref;
  std::memcpy(out, last_.out, sizeof last_.out);
  return last_.found;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

const NavSettings& NavMesh::settings() const { return impl_->settings; }
int NavMesh::tileCount() const { return impl_->tiles; }
int NavMesh::polygonCount() const { return impl_->polygons; }

// A single search in exactly the box given, without the widening and the remembered answer that
// closestPoint gets from nearest.
std::optional<Vec3> NavMesh::nearestPoint(Vec3 p, Vec3 halfExtents) const {
  const float pos[3] = {p.x, p.y, p.z};
  const float ext[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  dtPolyRef ref = 0;
  float out[3];
  if (dtStatusFailed(impl_->query->findNearestPoly(pos, ext, &impl_->filter, &ref, out)) || !ref) return std::nullopt;
  return Vec3{out[0], out[1], out[2]};
}

std::optional<Vec3> NavMesh::closestPoint(Vec3 p) const {
  const float pos[3] = {p.x, p.y, p.z};
  dtPolyRef ref;
  float out[3];
  if (!impl_->nearest(pos, 512, ref, out)) return std::nullopt;
  return Vec3{out[0], out[1], out[2]};
}

// Snaps both ends to the mesh, finds the chain of polygons between them and pulls it tight into
// corner points. The result is empty when either end finds no polygon or the search returns none.
std::vector<Vec3> NavMesh::findPath(Vec3 from, Vec3 to) const {
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
  dtPolyRef ra, rb;
  float pa[3], pb[3];
  // The start is looked for within 8 units sideways and the goal within 512: an agent far off the
  // mesh gets no path, while a distant goal is pulled onto it.
  if (!impl_->nearest(a, 8, ra, pa) || !impl_->nearest(b, 512, rb, pb)) return {};
  constexpr int kMaxPolys = 512;
  dtPolyRef polys[kMaxPolys];
  int npolys = 0;
  // A chain longer than kMaxPolys is cut off at its far end and is then treated as a partial path
  // below.
  impl_->query->findPath(ra, rb, pa, pb, &impl_->filter, polys, &npolys, kMaxPolys);
  if (npolys == 0) return {};
  // A partial path ends on the reachable polygon nearest to the goal.
  if (polys[npolys - 1] != rb) impl_->query->closestPointOnPoly(polys[npolys - 1], pb, pb, nullptr);
  float straight[kMaxPolys * 3];
  int n = 0;
  impl_->query->findStraightPath(pa, pb, polys, npolys, straight, nullptr, nullptr, &n, kMaxPolys);
  std::vector<Vec3> out;
  for (int i = 0; i < n; ++i) out.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
  return out;
}

// ---------------------------------------------------------------- building

namespace {

// Keeps Recast's error lines so that a failed build can say why.
class BuildContext : public rcContext {
 public:
  // true switches logging on; without it rcContext would not call doLog.
  BuildContext() : rcContext(true) {}
  std::string lastError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // Each error replaces the one before, so the message reported is the latest.
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(len));
  }
};

// Recast objects must be released by Recast's own functions. With these deleters in unique_ptr,
// every early return of buildTile frees what was allocated so far.
struct HeightfieldDel {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDel {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDel {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDel {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDel {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The smallest power of two not below v, found by copying the top bit into all lower ones: 5
// becomes 4, then 7, then 8. A power of two stays as it is, and 0 gives 0.
unsigned nextPow2(unsigned v) {
  v--;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return v + 1;
}
// The logarithm rounded down: 128 gives 7, and 0 gives 0.
unsigned ilog2(unsigned v) {
  unsigned r = 0;
  while (v >>= 1) ++r;
  return r;
}

// Data that build prepares once and all tiles share. The pointers own nothing, so what they refer
// to must outlive the buildTile calls. ymin and ymax span the whole level.
struct TileInput {
  const std::vector<float>* verts;
  const std::vector<int>* tris;
  const std::vector<float>* triBounds;  // per triangle: minx, minz, maxx, maxz
  const std::vector<NavGeometry::Solid>* solids;
  float ymin, ymax;
};

// The bounds are a cheap first test before the planes. Points on a face, or within 1e-4 of it,
// count as outside.
bool insideSolid(const NavGeometry::Solid& s, Vec3 p) {
  if (p.x <= s.min.x || p.x >= s.max.x || p.y <= s.min.y || p.y >= s.max.y || p.z <= s.min.z || p.z >= s.max.z)
    return false;
  for (const auto& [n, d] : s.planes)
    if (Vec3::dot(n, p) >= d - 1e-4f) return false;
  return true;
}

// Clears the voxels that lie inside a solid: the floor under a crate is enclosed by its walls
// and no agent can stand there. A surface on top of a solid has its test point just above
// the solid, so it stays.
void clearInsideSolids(rcCompactHeightfield& chf, const std::vector<const NavGeometry::Solid*>& solids) {
  if (solids.empty()) return;
  for (int z = 0; z < chf.height; ++z) {
    for (int x = 0; x < chf.width; ++x) {
      const rcCompactCell& cell = chf.cells[x + z * chf.width];
      // The half cell moves the test point to the middle of the column: with cells of 0.2 from 0,
      // column 3 is tested at 0.7.
      const float px = chf.bmin[0] + (x + 0.5f) * chf.cs, pz = chf.bmin[2] + (z + 0.5f) * chf.cs;
      for (unsigned i = cell.index, n = cell.index + cell.count; i < n; ++i) {
        if (chf.areas[i] == RC_NULL_AREA) continue;
        // Span tops are rounded up to whole cells, so a solid's own top lies at or below its
        // span's top; a floor enclosed by a solid lies within a cell of the solid's bottom.
        const Vec3 p{px, chf.bmin[1] + (chf.spans[i].y + 0.25f) * chf.ch, pz};
        for (const auto* s : solids)
          if (insideSolid(*s, p)) {
            chf.areas[i] = RC_NULL_AREA;
            break;
          }
      }
    }
  }
}

// Voxels put every height up to one or two cells above the true surface. Each vertex of the
// finished tile is lowered onto the walkable triangle just beneath it, so that agents stand
// on the floor and not a hand's breadth above it.
void snapHeights(dtMeshTile& tile, const std::vector<float>& verts, const std::vector<int>& tris,
                 const std::vector<unsigned char>& areas, float ch) {
  // Picks the highest walkable surface between 2.5 cells below the vertex and a quarter cell above
  // it. With ch 0.2 and a vertex at 1.0 that is 0.5 to 1.05. If nothing lies there, the vertex
  // keeps its height.
  auto snap = [&](float* v) {
    float best = -1e30f;
    for (size_t t = 0; t < tris.size() / 3; ++t) {
      // Triangles that failed the slope test in buildTile are still null here, so vertices do not
      // settle on walls.
      if (areas[t] == RC_NULL_AREA) continue;
      const float* a = &verts[tris[t * 3] * 3];
      const float* b = &verts[tris[t * 3 + 1] * 3];
      const float* c = &verts[tris[t * 3 + 2] * 3];
      float h;
      if (!dtClosestHeightPointTriangle(v, a, b, c, h)) continue;
      if (h <= v[1] + 0.25f * ch && h >= v[1] - 2.5f * ch && h > best) best = h;
    }
    if (best > -1e29f) v[1] = best;
  };
  // The polygon corners and the detail vertices are stored apart, and both carry heights, so both
  // are lowered.
  for (int i = 0; i < tile.header->vertCount; ++i) snap(&tile.verts[i * 3]);
  for (int i = 0; i < tile.header->detailVertCount; ++i) snap(&tile.detailVerts[i * 3]);
  // A vertex can drop by up to 2.5 cells, so the bounds follow. Detour reads the tile's bounding
  // tree relative to bmin, which shifts its boxes down as well.
  tile.header->bmin[1] -= 2.5f * ch;
}

// One tile's polygons as Detour tile data (owned by the caller through dtFree), or null when
// the tile holds nothing walkable. A failure of Recast sets `error`.
unsigned char* buildTile(BuildContext& ctx, const rcConfig& base, const TileInput& in, int tx, int tz,
                         const float* origin, const NavSettings& s, int& dataSize, std::vector<int>& tris,
                         std::vector<unsigned char>& areas, std::string& error) {
  rcConfig cfg = base;
  const float tw = cfg.tileSize * cfg.cs;
  // The box is padded by the border on each side so that erosion and contours at the edge see the
  // neighbour's geometry, which lets adjoining tiles meet. With 64 cells of 0.25 and a border of
  // 5, tile 1 runs from 14.75 to 33.25 instead of 16 to 32.
  cfg.bmin[0] = origin[0] + tx * tw - cfg.borderSize * cfg.cs;
  // The same floor for every tile keeps their voxel layers level with each other.
  cfg.bmin[1] = in.ymin;
  cfg.bmin[2] = origin[2] + tz * tw - cfg.borderSize * cfg.cs;
  cfg.bmax[0] = origin[0] + (tx + 1) * tw + cfg.borderSize * cfg.cs;
  cfg.bmax[1] = in.ymax;
  cfg.bmax[2] = origin[2] + (tz + 1) * tw + cfg.borderSize * cfg.cs;

  tris.clear();
  areas.clear();
  const auto& tb = *in.triBounds;
  for (size_t t = 0; t < tb.size() / 4; ++t) {
    // Rejects triangles wholly outside the padded box in x or z; those merely touching it are
    // kept.
    if (tb[t * 4] > cfg.bmax[0] || tb[t * 4 + 2] < cfg.bmin[0] || tb[t * 4 + 1] > cfg.bmax[2] ||
        tb[t * 4 + 3] < cfg.bmin[2])
      continue;
    tris.insert(tris.end(), in.tris->begin() + t * 3, in.tris->begin() + t * 3 + 3);
  }
  // Null with no error means an empty tile, which build skips.
  if (tris.empty()) return nullptr;
  const int nt = static_cast<int>(tris.size() / 3);
  const int nv = static_cast<int>(in.verts->size() / 3);
  const float* verts = in.verts->data();

  std::unique_ptr<rcHeightfield, HeightfieldDel> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "out of memory for the voxel grid";
    return nullptr;
  }
  // The marking below only sets triangles that are flat enough, so the rest must start out as null
  // areas.
  areas.assign(nt, 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb)) {
    error = "rasterising failed: " + ctx.lastError;
    return nullptr;
  }
  // The order matters: the first filter makes low obstacles walkable, then the other two take away
  // ledges and places with too little headroom, so the removals have the last word.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDel> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    error = "compacting the voxels failed: " + ctx.lastError;
    return nullptr;
  }
  // The full voxel grid is no longer needed, and freeing it now lowers the peak memory of the
  // steps that follow.
  solid.reset();
  if (chf->spanCount == 0) return nullptr;
  // Only solids that overlap the padded tile are kept, because each walkable span is tested
  // against this list.
  std::vector<const NavGeometry::Solid*> solids;
  for (const auto& sd : *in.solids)
    if (sd.min.x < cfg.bmax[0] && sd.max.x > cfg.bmin[0] && sd.min.z < cfg.bmax[2] && sd.max.z > cfg.bmin[2])
      solids.push_back(&sd);
  // This comes before the erosion, so that the agent's radius is kept clear of the removed voxels
  // too.
  clearInsideSolids(*chf, solids);
  // Layer partitioning: no distance field to build (the costliest step of the watershed
  // split), and still no thin slivers such as monotone partitioning makes of open floors.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) ||
      !rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) {
    error = "partitioning the walkable area failed: " + ctx.lastError;
    return nullptr;
  }
  std::unique_ptr<rcContourSet, ContourDel> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    error = "tracing contours failed: " + ctx.lastError;
    return nullptr;
  }
  if (cset->nconts == 0) return nullptr;
  std::unique_ptr<rcPolyMesh, PolyMeshDel> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
    error = "building polygons failed: " + ctx.lastError;
    return nullptr;
  }
  std::unique_ptr<rcPolyMeshDetail, DetailDel> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    error = "building the detail mesh failed: " + ctx.lastError;
    return nullptr;
  }
  if (pmesh->npolys == 0) return nullptr;
  // Polygons refer to vertices by 16-bit index, and 0xffff is reserved to mean no vertex.
  if (pmesh->nverts >= 0xffff) {
    error = "a tile has more than 65535 vertices; lower tileSize";
    return nullptr;
  }
  // The filter set up in build looks for kWalkFlag; a polygon without it would be passed over by
  // the queries.
  for (int i = 0; i < pmesh->npolys; ++i) {
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
    pmesh->flags[i] = kWalkFlag;
  }

  dtNavMeshCreateParams p;
  // Zeroing everything leaves the optional inputs, such as off-mesh connections, empty.
  std::memset(&p, 0, sizeof(p));
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  // These three are in world units, unlike the cell counts of the same names in cfg.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.climb;
  p.tileX = tx;
  // Detour calls the second grid direction y; here it runs along the world's z.
  p.tileY = tz;
  p.tileLayer = 0;
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  // The packed data is a copy, so the Recast meshes it came from can be freed on return.
  if (!dtCreateNavMeshData(&p, &data, &dataSize)) {
    error = "packing a tile failed";
    return nullptr;
  }
  return data;
}

}  // namespace

// Checks the input from cheap to costly, then builds tile by tile, and gives up at the first
// failure with null and a reason in error. A partly built mesh is released with its owner.
std::unique_ptr<NavMesh> NavMesh::build(const NavGeometry& geometry, const NavSettings& s, std::string& error) {
  error.clear();
  if (geometry.indices.empty()) {
    error = "there is no static geometry";
    return nullptr;
  }
  // Written as !(x > 0) so that NaN is refused as well. A NaN radius or climb gets past this line
  // and is stopped by the agent's cell count below.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 || s.climb < 0 ||
      s.tileSize < 8) {
    error = "the navigation settings are out of range";
    return nullptr;
  }

  std::vector<float> verts;
  verts.reserve(geometry.vertices.size() * 3);
  float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
  for (const Vec3& v : geometry.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      error = "the static geometry holds a vertex that is not a finite number";
      return nullptr;
    }
    verts.insert(verts.end(), {v.x, v.y, v.z});
  }
  const int nv = static_cast<int>(geometry.vertices.size());
  std::vector<int> tris;
  tris.reserve(geometry.indices.size());
  std::vector<float> triBounds;
  for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
    const int a = geometry.indices[i], b = geometry.indices[i + 1], c = geometry.indices[i + 2];
    // Later steps index the vertex array without checks, so a bad index must stop the build here.
    if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) {
      error = "the static geometry holds a triangle index out of range";
      return nullptr;
    }
    tris.insert(tris.end(), {a, b, c});
    float tmin[2] = {1e30f, 1e30f}, tmax[2] = {-1e30f, -1e30f};
    for (int k : {a, b, c}) {
      const float* v = &verts[k * 3];
      // The level's bounds grow only from vertices that a triangle uses, so stray ones do not
      // enlarge the tile grid.
      for (int d = 0; d < 3; ++d) {
        bmin[d] = std::min(bmin[d], v[d]);
        bmax[d] = std::max(bmax[d], v[d]);
      }
      tmin[0] = std::min(tmin[0], v[0]);
      tmin[1] = std::min(tmin[1], v[2]);
      tmax[0] = std::max(tmax[0], v[0]);
      tmax[1] = std::max(tmax[1], v[2]);
    }
    triBounds.insert(triBounds.end(), {tmin[0], tmin[1], tmax[0], tmax[1]});
  }
  // Headroom above the highest surface, so that agents standing on it have their clearance.
  bmax[1] += s.agentHeight;
  // A Recast span stores its heights in a few bits, which caps the height of the level in cells.
  if ((bmax[1] - bmin[1]) / s.cellHeight >= RC_SPAN_MAX_HEIGHT) {
    error = "the level is too tall for cellHeight " + std::to_string(s.cellHeight);
    return nullptr;
  }

  // Recast counts in whole cells, and pads every tile by the agent's radius in cells: a cell far
  // smaller than the agent would need more cells than an int holds (or than memory), so such
  // settings are refused before anything is converted.
  constexpr float kMaxAgentCells = 1024;
  // A radius of 0.5 with cells of 0.01 is 50 cells and passes; with cells of 0.0001 it is 5000 and
  // is refused. The negated test also catches NaN.
  for (float cells : {s.agentHeight / s.cellHeight, s.climb / s.cellHeight, s.agentRadius / s.cellSize})
    if (!(cells <= kMaxAgentCells)) {
      error = "the agent is more than " + std::to_string(static_cast<int>(kMaxAgentCells)) +
              " cells across; raise cellSize or cellHeight";
      return nullptr;
    }
  const float tileWorld = s.tileSize * s.cellSize;
  // Tested while still floating point, because converting a value too large for the integer types
  // below would be undefined.
  if (!((bmax[0] - bmin[0]) / tileWorld < 1e9f && (bmax[2] - bmin[2]) / tileWorld < 1e9f && 12 / s.cellSize < 1e9f)) {
    error = "the level is too wide for cellSize " + std::to_string(s.cellSize);
    return nullptr;
  }

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.slope;
  // Height and radius round up and climb rounds down, so rounding errs against the agent: with
  // cells of 0.25, a height of 1.8 takes 8 cells and a climb of 0.4 only 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.climb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12 / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = s.tileSize;
  // Room for the erosion plus three spare cells: a radius of 2 cells gives a border of 5, and a
  // tile of 64 cells becomes a grid of 74 by 74.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.width;
  cfg.detailSampleDist = s.cellSize * 6;
  cfg.detailSampleMaxError = s.cellHeight;

  // A level with no extent along an axis still gets one tile there. A width of 40 with tiles of 16
  // needs 3.
  const long tilesX = std::max(1L, static_cast<long>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
  const long tilesZ = std::max(1L, static_cast<long>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
  constexpr long kMaxTiles = 1L << 14;
  if (tilesX * tilesZ > kMaxTiles) {
    error = "the level needs " + std::to_string(tilesX * tilesZ) + " tiles, more than " + std::to_string(kMaxTiles) +
            "; raise tileSize or cellSize";
    return nullptr;
  }
  // Each tile is voxelised whole: tiny cells over a wide level would hold the build for minutes.
  constexpr long long kMaxCells = 32'000'000;
  // Borders are counted in, as they are voxelised again for each tile: 100 tiles of 74 by 74 make
  // 547,600 cells.
  const long long cells = tilesX * tilesZ * static_cast<long long>(cfg.width) * cfg.height;
  if (cells > kMaxCells) {
    error = "the level needs " + std::to_string(cells) + " navigation cells, more than " + std::to_string(kMaxCells) +
            "; raise cellSize";
    return nullptr;
  }
  // Tile and polygon numbers share 22 bits of Detour's 32-bit reference, which leaves it the 10 it
  // requires for telling reused tiles apart. 100 tiles round up to 128, which takes 7 bits and
  // leaves 15, or 32768 polygons per tile.
  const unsigned tileBits = std::min(ilog2(nextPow2(static_cast<unsigned>(tilesX * tilesZ))), 14u);
  const unsigned polyBits = 22 - tileBits;

  auto nav = std::unique_ptr<NavMesh>(new NavMesh());
  // From here on, the mesh and the query belong to nav, so the early returns below need not free
  // them.
  Impl& impl = *nav->impl_;
  impl.settings = s;
  impl.mesh = dtAllocNavMesh();
  impl.query = dtAllocNavMeshQuery();
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  // This must be the same origin that buildTile receives, or the tiles would not sit on the mesh's
  // grid.
  rcVcopy(params.orig, bmin);
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  if (!impl.mesh || !impl.query || dtStatusFailed(impl.mesh->init(&params))) {
    error = "could not allocate the navigation mesh";
    return nullptr;
  }

  BuildContext ctx;
  // bmax[1] already includes the headroom added above.
  TileInput in{&verts, &tris, &triBounds, &geometry.solids, bmin[1], bmax[1]};
  std::vector<int> tileTris;
  std::vector<unsigned char> tileAreas;
  for (int tz = 0; tz < tilesZ; ++tz) {
    for (int tx = 0; tx < tilesX; ++tx) {
      int size = 0;
      unsigned char* data = buildTile(ctx, cfg, in, tx, tz, bmin, s, size, tileTris, tileAreas, error);
      // A null result alone does not mean failure, so the error text decides.
      if (!error.empty()) {
        dtFree(data);
        error = "tile (" + std::to_string(tx) + ", " + std::to_string(tz) + "): " + error;
        return nullptr;
      }
      if (!data) continue;
      dtTileRef tileRef = 0;
      // With DT_TILE_FREE_DATA the mesh takes over the memory, but only if adding succeeds; on
      // failure it still has to be freed here.
      if (dtStatusFailed(impl.mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, &tileRef))) {
        dtFree(data);
        error = "tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ") does not fit the mesh";
        return nullptr;
      }
      // The tile's memory is ours (allocated by the builder, freed by the mesh).
      snapHeights(const_cast<dtMeshTile&>(*impl.mesh->getTileByRef(tileRef)), verts, tileTris, tileAreas, s.cellHeight);
      ++impl.tiles;
    }
  }
  if (impl.tiles == 0) {
    error = "the static geometry has no walkable surface";
    return nullptr;
  }
  // The const pointer selects the public overload of getTile; the non-const one is private.
  const dtNavMesh* cm = impl.mesh;
  for (int i = 0; i < cm->getMaxTiles(); ++i) {
    const dtMeshTile* t = cm->getTile(i);
    // Slots are rounded up to a power of two and empty tiles were skipped, so some slots have no
    // header.
    if (t && t->header) impl.polygons += t->header->polyCount;
  }
  impl.filter.setIncludeFlags(kWalkFlag);
  impl.filter.setExcludeFlags(0);
  // 2048 is the number of nodes a search may use. One that runs out gives a partial path, which
  // findPath handles.
  if (dtStatusFailed(impl.query->init(impl.mesh, 2048))) {
    error = "could not allocate the path search";
    return nullptr;
  }
  return nav;
}

}  // namespace outpost
