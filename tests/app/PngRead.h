/*
 * Turns a PNG's bytes into an Image of tightly packed rows. readPng loads a file and hands it to
 * decodePng, which walks the chunks, joins the IDAT payloads into one zlib stream, unwraps its
 * blocks and strips the byte that leads each row. A failed check throws std::runtime_error.
 */
#pragma once
// Reads back the PNGs the client writes (8-bit RGB/RGBA, stored deflate blocks, filter 0),
// checking every CRC and the Adler-32 sum, so a malformed file fails the test loudly.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace outpost::test {

struct Image {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom
  // The pixel at x from the left and y from the top.
  std::array<int, 3> at(int x, int y) const {
    // The caller keeps x and y inside the image. With width 1280 and 3 channels, at(2, 1) starts
    // at byte (1280 + 2) * 3 = 3846.
    const uint8_t* p = pixels.data() + (size_t(y) * width + x) * channels;
    // Alpha is dropped; as ints the values print as numbers, where uint8_t would print as
    // characters.
    return {p[0], p[1], p[2]};
  }
};

inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

inline uint32_t crc32Of(const uint8_t* data, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= data[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

inline Image decodePng(const std::vector<uint8_t>& f) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (f.size() < 8 || !std::equal(sig, sig + 8, f.begin())) throw std::runtime_error("not a PNG");
  Image img;
  std::vector<uint8_t> z;
  bool ended = false;
  for (size_t pos = 8; pos + 12 <= f.size() && !ended;) {
    uint32_t len = be32(&f[pos]);
    if (pos + 12 + len > f.size()) throw std::runtime_error("chunk past the end");
    std::string type(reinterpret_cast<const char*>(&f[pos + 4]), 4);
    // The CRC covers the type and the data but not the length field, hence len + 4 bytes from pos
    // + 4.
    if (crc32Of(&f[pos + 4], len + 4) != be32(&f[pos + 8 + len])) throw std::runtime_error("bad CRC in " + type);
    const uint8_t* d = &f[pos + 8];
    if (type == "IHDR") {
      img.width = int(be32(d));
      img.height = int(be32(d + 4));
      if (d[8] != 8 || (d[9] != 2 && d[9] != 6) || d[12] != 0) throw std::runtime_error("unsupported IHDR");
      img.channels = d[9] == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      // A PNG may split its zlib stream between IDAT chunks at any byte, so parsing waits until
      // all are joined.
      z.insert(z.end(), d, d + len);
    } else if (type == "IEND") {
      ended = true;
    }
    pos += 12 + len;
  }
  if (!ended || img.width <= 0) throw std::runtime_error("truncated PNG");
  // The two header bytes, read big-endian, must be a multiple of 31: 0x7801 is 30721 = 31 * 991.
  if (z.size() < 6 || ((z[0] << 8) | z[1]) % 31 != 0) throw std::runtime_error("bad zlib header");
  std::vector<uint8_t> raw;
  size_t p = 2;
  for (bool last = false; !last;) {
    if (p + 5 > z.size()) throw std::runtime_error("truncated deflate");
    last = z[p] & 1;
    if ((z[p] >> 1) & 3) throw std::runtime_error("compressed blocks are not expected");
    // Deflate stores the length and its complement little-endian, unlike PNG's own fields: n = 5
    // pairs with nn = 0xFFFA.
    uint16_t n = uint16_t(z[p + 1] | z[p + 2] << 8), nn = uint16_t(z[p + 3] | z[p + 4] << 8);
    if (uint16_t(~n) != nn) throw std::runtime_error("bad stored block length");
    raw.insert(raw.end(), z.begin() + long(p + 5), z.begin() + long(p + 5 + n));
    p += 5 + n;
  }
  uint32_t a = 1, b = 0;
  // b must add the a already updated for this byte.
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  if (p + 4 > z.size() || be32(&z[p]) != ((b << 16) | a)) throw std::runtime_error("bad Adler-32");
  const size_t row = size_t(img.width) * img.channels;
  // Each row carries one extra filter byte: 640x360 RGB needs (1920 + 1) * 360 = 691560 bytes.
  if (raw.size() != (row + 1) * img.height) throw std::runtime_error("wrong image data size");
  for (int y = 0; y < img.height; ++y) {
    if (raw[y * (row + 1)] != 0) throw std::runtime_error("unexpected filter");
    img.pixels.insert(img.pixels.end(), raw.begin() + long(y * (row + 1) + 1), raw.begin() + long((y + 1) * (row + 1)));
  }
  return img;
}

inline Image readPng(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decodePng(f);
}

}  // namespace outpost::test
