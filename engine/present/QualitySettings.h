#pragma once
// The project's quality levels, read from quality.json at the content root:
//   {"levels": [{"name": "Very Low", "shadows": false, "resolutionScale": 0.5}, ...]}
// World::setQualityLevel picks one by index; an index out of range means the nearest level.
// A missing or broken file is logged as an error naming the file and the offence, and the
// built-in list (the same six levels) is used, so a bad file never stops the game.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace outpost {

struct QualityLevel {
  std::string name;
  bool shadows = false;
  float resolutionScale = 1;  // of the screen's pixels, in (0, 2]
};

class QualitySettings : public WorldSystem {
 public:
  explicit QualitySettings(World& w) : world_(w) {}

  // Read again whenever the content root changed since the last read.
  const std::vector<QualityLevel>& levels();
  // The World's quality level clamped into the list.
  int levelIndex();
  const QualityLevel& current();

  static std::vector<QualityLevel> builtIn();
  // Throws std::runtime_error naming the JSON path of the first offence.
  static std::vector<QualityLevel> parse(const Json& j);

 private:
  void load();

  World& world_;
  bool loaded_ = false;
  std::filesystem::path loadedRoot_;
  std::vector<QualityLevel> levels_;
};

}  // namespace outpost
