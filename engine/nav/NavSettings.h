#pragma once
// The parameters of the navigation mesh a scene builds from its static geometry: the scene
// file's "navigation" block.
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace outpost {

struct NavSettings {
  float agentRadius = 0.5f;  // metres kept clear of walls
  float agentHeight = 2.0f;  // headroom an agent needs
  float cellSize = 0.3f;     // horizontal voxel size
  float cellHeight = 0.2f;   // vertical voxel size
  float climb = 0.4f;        // highest step walked up
  float slope = 45.0f;       // steepest walkable slope, degrees
  int tileSize = 48;         // cells along a tile's side

  // Reads a "navigation" block. Each bad or unknown key adds one line to `errors` and keeps
  // its default, so a typo costs that setting only, never the mesh.
  static NavSettings parse(const Json& block, std::vector<std::string>& errors);
};

}  // namespace outpost
