#pragma once
// Assets named by strings in scene files. The resource store resolves a name; one it lacks
// yields an empty asset of that name (a silent clip, a blank sprite), so that headless runs
// need no media files.
#include <memory>
#include <string>

namespace outpost {

struct AudioClip {
  std::string name;
  float length = 0;   // seconds; 0 for an empty clip
  std::string file;   // absolute path of the sound file, empty when there is none
  bool missing = false;
};

struct Sprite {
  std::string name;
  std::string file;
  bool missing = false;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;
using SpriteRef = std::shared_ptr<const Sprite>;

inline const std::string& assetName(const AudioClipRef& c) {
  static const std::string none;
  return c ? c->name : none;
}

}  // namespace outpost
