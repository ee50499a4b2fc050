/*
 * Writes an image as a PNG without compressing it: the rows go into stored deflate blocks, wrapped
 * in zlib framing and then in PNG chunks. This needs no compression library, and the output is
 * slightly larger than the raw pixels. The input is tightly packed 8-bit RGB or RGBA, top row
 * first, and must hold width x height x channels bytes.
 */
#include "app/Png.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace outpost::app {
namespace {

// Built on the first call and kept, one entry for each byte value, so crc32 does one lookup per
// byte instead of eight shifts.
const std::array<uint32_t, 256>& crcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// The inversions at entry and exit cancel between calls, so a result passed back in as crc
// continues the same sum.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = crcTable()[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  put32(out, uint32_t(data.size()));
  // Marks the type field: the CRC covers type and data but not the length before them.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<uint8_t> encodePng(const uint8_t* pixels, int width, int height, int channels) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4))
    throw std::invalid_argument("png: bad image dimensions or channel count");
  const size_t rowBytes = size_t(width) * channels;

  // The filtered image: each row starts with filter type 0 (none).
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint8_t* row = pixels + rowBytes * y;
    raw.insert(raw.end(), row, row + rowBytes);
  }

  // zlib stream of stored deflate blocks (at most 65535 bytes each) and the Adler-32 sum.
  std::vector<uint8_t> z;
  // Room for 5 header bytes per full block, with 16 more for the 2-byte zlib header, the last
  // block's header and the 4-byte sum.
  z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
  z.push_back(0x78);
  z.push_back(0x01);
  size_t pos = 0;
  do {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    // A stored block opens with its final flag, then its length and the length's complement, low
    // byte first. For 70000 bytes the blocks hold 65535 and 4465; the second length is 0x1171,
    // written 71 11 8E EE.
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    // Reducing at each step keeps both sums below 65536, so they pack into 32 bits without
    // overlapping.
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, uint32_t(width));
  put32(ihdr, uint32_t(height));
  ihdr.push_back(8);                         // bit depth
  ihdr.push_back(channels == 4 ? 6 : 2);     // colour type: RGBA or RGB
  ihdr.push_back(0);                         // deflate
  ihdr.push_back(0);                         // adaptive filtering
  ihdr.push_back(0);                         // no interlace
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

bool writePng(const std::string& path, const uint8_t* pixels, int width, int height, int channels,
              std::string* error) {
  std::vector<uint8_t> data;
  try {
    data = encodePng(pixels, width, height, channels);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  // Opened after encoding has succeeded, so bad dimensions leave an existing file as it was.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (f) f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  if (!f) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace outpost::app
