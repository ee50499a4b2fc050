/*
 * Finds sound and sprite files by name and shares one asset object per name through two maps. A
 * lookup tries its map first, then the disk, and stores the result even when no file was found, so
 * a file added later goes unnoticed. Template paths go straight to the installed loader and are
 * not kept here.
 */
#include "engine/core/Resources.h"

#include <cstdint>
#include <fstream>

#include "engine/core/Log.h"

namespace outpost {

float wavLengthSeconds(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  char riff[12];
  if (!in.read(riff, 12) || std::string(riff, 4) != "RIFF" || std::string(riff + 8, 4) != "WAVE") return 0;
  uint32_t byteRate = 0;
  while (in) {
    char id[4];
    uint32_t size = 0;
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return 0;
    std::string chunk(id, 4);
    if (chunk == "fmt ") {
      char fmt[16];
      if (size < 16 || !in.read(fmt, 16)) return 0;
      byteRate = *reinterpret_cast<uint32_t*>(fmt + 8);
      // Skips the rest of the chunk and the pad byte that follows an odd size: a size of 18 skips
      // 2 more bytes.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (chunk == "data") {
      // Needs "fmt " to come first, else the rate is still 0 and so is the result. 176400 bytes at
      // 88200 a second give 2 seconds.
      return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}

AudioClipRef ResourceStore::clip(const std::string& name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  std::error_code ec;
  std::filesystem::path file = root_ / "sounds" / (name + ".wav");
  // The current candidate is tested before the next replaces it, so the first match wins; the last
  // folder's candidate is tested just below.
  for (size_t i = 0; i < soundFolders_.size() && !std::filesystem::is_regular_file(file, ec); ++i)
    file = soundFolders_[i] / (name + ".wav");
  if (std::filesystem::is_regular_file(file, ec)) {
    c->file = std::filesystem::absolute(file, ec).string();
    c->length = wavLengthSeconds(file);
  } else {
    c->missing = true;
    log_.warning("sound '" + name + "' not found; using a silent clip");
  }
  clips_[name] = c;
  return c;
}

SpriteRef ResourceStore::sprite(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  auto s = std::make_shared<Sprite>();
  s->name = name;
  auto file = root_ / "sprites" / (name + ".png");
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) {
    s->file = std::filesystem::absolute(file, ec).string();
  } else {
    s->missing = true;
    log_.warning("sprite '" + name + "' not found; using a blank sprite");
  }
  sprites_[name] = s;
  return s;
}

GameObject* ResourceStore::loadTemplate(const std::string& path) {
  // Calling an empty std::function would throw, so this case is logged instead.
  if (!templateLoader_) {
    log_.error("no template loader installed; cannot load '" + path + "'");
    return nullptr;
  }
  return templateLoader_(path);
}

}  // namespace outpost
