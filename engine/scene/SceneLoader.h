#pragma once
// The scene loader: reads a scene file (its includes and templates), checks all of it, and
// only then replaces the running scene. A refused file leaves the running scene untouched.
// It also answers the resource store's template look-ups and World::loadScene requests.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace outpost {

struct StagedScene;
struct StagedObject;

struct SceneResult {
  bool ok = false;
  std::string error;
  std::string scene;  // the loaded scene's name
};

// One line of content/scenes.json.
struct SceneEntry {
  int index = -1;
  std::string name;
  std::string file;  // below the content root
};

class SceneLoader : public WorldSystem {
 public:
  explicit SceneLoader(World& world);

  // A scene index or name from content/scenes.json, else a file path relative to the
  // content root (".json" may be left off) or absolute. Refused while a frame runs: a frame
  // asks through World::loadScene, which loads at the frame's end.
  SceneResult load(const std::string& fileOrIndexOrName);
  // The last scene loaded, read again from its source.
  SceneResult reload();
  SceneResult loadFromString(const std::string& json, const std::string& fileLabel);

  // A template object by resource path ("Items/Key" -> <content>/Items/Key.json), built once
  // as a prototype and kept while the scene runs; nullptr and a log line when it cannot be.
  GameObject* loadTemplate(const std::string& path);

  // The scene list; throws SceneError when it is missing or malformed.
  std::vector<SceneEntry> sceneList() const;
  std::filesystem::path contentRoot() const;

 private:
  struct Source {
    std::optional<std::filesystem::path> file;
    std::string json, label;  // when loaded from a string
    std::optional<SceneEntry> entry;
  };
  SceneResult loadSource(const Source& src);
  Source resolve(const std::string& request) const;
  void validate(const StagedScene& s);
  void build(const StagedScene& s);
  SceneResult fail(const std::string& message);

  World& world_;
  std::optional<Source> last_;
  std::map<std::string, Ref<GameObject>> resourceTemplates_;
};

}  // namespace outpost
