#pragma once
// The resource store: assets named by strings, rooted at the content folder. A name it lacks
// yields an empty asset of that name and one warning in the log. Object templates by path
// (a resource folder's template file) are loaded through a hook the scene layer installs.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Assets.h"

namespace outpost {

class Log;
class GameObject;

class ResourceStore {
 public:
  ResourceStore(Log& log) : log_(log) {}
  void setRoot(const std::filesystem::path& root) { root_ = root; }
  const std::filesystem::path& root() const { return root_; }

  // Sounds are looked up as content/sounds/<name>.wav, then as <folder>/<name>.wav in each
  // extra sound folder in turn (the placeholder sounds a build generates).
  AudioClipRef clip(const std::string& name);
  void setSoundFolders(std::vector<std::filesystem::path> folders) { soundFolders_ = std::move(folders); }
  const std::vector<std::filesystem::path>& soundFolders() const { return soundFolders_; }
  // Sprites are looked up as content/sprites/<name>.png.
  SpriteRef sprite(const std::string& name);
  // A template object from a file below the content root ("Items/Key" -> content/Items/Key.json),
  // kept as a prototype; nullptr (and a log line) when it cannot be loaded.
  GameObject* loadTemplate(const std::string& path);

  using TemplateLoader = std::function<GameObject*(const std::string& path)>;
  void setTemplateLoader(TemplateLoader f) { templateLoader_ = std::move(f); }

 private:
  Log& log_;
  std::filesystem::path root_ = "content";
  std::vector<std::filesystem::path> soundFolders_;
  std::map<std::string, AudioClipRef> clips_;
  std::map<std::string, SpriteRef> sprites_;
  TemplateLoader templateLoader_;
};

// Length in seconds of a PCM WAV file, 0 when it cannot be read.
float wavLengthSeconds(const std::filesystem::path& file);

}  // namespace outpost
