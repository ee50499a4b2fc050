#pragma once
// A small PNG writer: 8-bit RGB or RGBA, zlib "stored" blocks (no compression), so that
// screenshots need no image library. Rows are given top to bottom.
#include <cstdint>
#include <string>
#include <vector>

namespace outpost::app {

// The encoded file. `pixels` holds width * height * channels bytes (channels 3 or 4).
std::vector<uint8_t> encodePng(const uint8_t* pixels, int width, int height, int channels);
// Writes the file; false (and `error` set) when the path cannot be written.
bool writePng(const std::string& path, const uint8_t* pixels, int width, int height, int channels,
              std::string* error = nullptr);

}  // namespace outpost::app
