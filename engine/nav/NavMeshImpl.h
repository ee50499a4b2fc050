#pragma once
// Private to engine/nav: the Detour objects behind NavMesh. Included from .cpp files only.
#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"
#include "engine/nav/NavMesh.h"

namespace outpost {

struct NavMesh::Impl {
  NavSettings settings;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  int tiles = 0;
  int polygons = 0;
  ~Impl();

  // Nearest polygon and point within the box, searching wider boxes up to `maxHalf` metres.
  bool nearest(const float* p, float maxHalf, dtPolyRef& ref, float* out) const;

 private:
  // The last answer of `nearest`, for the same point and reach asked again: a crowd sent
  // after one target asks for that target's point once an agent. The mesh never changes
  // under an Impl (a rebuild makes a new one), so the answer cannot go stale.
  struct Nearest {
    float p[3] = {0, 0, 0};
    float maxHalf = -1;
    bool found = false;
    dtPolyRef ref = 0;
    float out[3] = {0, 0, 0};
  };
  mutable Nearest last_;
};

// Every walkable polygon carries this flag; the query filter asks for it.
inline constexpr unsigned short kWalkFlag = 1;

}  // namespace outpost
