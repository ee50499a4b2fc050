/*
 * Turns a JSON block into settings by starting from the defaults and overwriting one field per
 * accepted key. Errors are collected rather than thrown, so parsing runs through the whole block
 * and the caller gets a usable result in every case.
 */
#include "engine/nav/NavSettings.h"

#include <cmath>

namespace outpost {

namespace {

// A number within (lo, hi]; lo excluded because a zero size would divide the level into
// nothing.
bool readPositive(const Json& j, const std::string& key, float hi, float& out, std::vector<std::string>& errors) {
  // On failure `out` is left untouched, which is how a rejected key keeps its default.
  if (!j.is_number()) {
    errors.push_back("navigation." + key + ": expected a number");
    return false;
  }
  double v = j.get<double>();
  if (!std::isfinite(v) || v <= 0 || v > hi) {
    errors.push_back("navigation." + key + ": " + j.dump() + " is out of range (0, " + std::to_string(hi) + "]");
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

}  // namespace

NavSettings NavSettings::parse(const Json& block, std::vector<std::string>& errors) {
  NavSettings s;
  // A scene without the block is normal: it gets the defaults and no error.
  if (block.is_null()) return s;
  if (!block.is_object()) {
    errors.push_back("navigation: expected an object");
    return s;
  }
  for (auto it = block.begin(); it != block.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    if (key == "agentRadius")
      readPositive(v, key, 100, s.agentRadius, errors);
    else if (key == "agentHeight")
      readPositive(v, key, 100, s.agentHeight, errors);
    else if (key == "cellSize")
      readPositive(v, key, 100, s.cellSize, errors);
    else if (key == "cellHeight")
      readPositive(v, key, 100, s.cellHeight, errors);
    else if (key == "climb") {
      // A climb of 0 is legitimate: agents then walk only on connected flat ground.
      if (v.is_number() && v.get<double>() == 0)
        s.climb = 0;
      else
        readPositive(v, key, 100, s.climb, errors);
    } else if (key == "slope") {
      readPositive(v, key, 90, s.slope, errors);
    } else if (key == "tileSize") {
      // Read as a float first, so that a fraction is reported instead of being silently cut off:
      // 48.5 passes the range check but differs from its floor, 4 is whole but below 8, and 2000
      // is already reported by readPositive, so it adds no second line.
      float t = 0;
      if (readPositive(v, key, 1024, t, errors)) {
        if (t != std::floor(t) || t < 8)
          errors.push_back("navigation.tileSize: expected a whole number from 8 to 1024");
        else
          s.tileSize = static_cast<int>(t);
      }
    } else {
      errors.push_back("navigation: unknown key \"" + key + "\"");
    }
  }
  return s;
}

}  // namespace outpost
