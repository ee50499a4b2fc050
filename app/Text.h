#pragma once
// Text through SDL2_ttf: fonts found on the system at run time (DejaVu Sans for Latin and
// Cyrillic, Noto Sans CJK for Japanese and Korean), glyphs rendered once into GL atlas pages
// and drawn as quads, so texts that change every frame (timers, counters) cost no uploads.
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/RenderScene.h"

typedef struct _TTF_Font TTF_Font;

namespace outpost::app {

struct FontFiles {
  std::string regular, bold, cjkRegular, cjkBold;
};
// Searches the system's font folders; missing files stay empty.
FontFiles findSystemFonts();
// Code points of a UTF-8 string; a malformed sequence reads as U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& s);

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels, y up
  float u0, v0, u1, v1;
  unsigned texture;
};

class TextSystem {
 public:
  TextSystem();
  ~TextSystem();
  TextSystem(const TextSystem&) = delete;
  TextSystem& operator=(const TextSystem&) = delete;

  // False when no usable font was found; the client then draws no text, and says so once.
  bool init(std::string& error);
  bool ready() const { return !faces_.empty(); }
  const FontFiles& files() const { return files_; }

  // Quads of `text` laid out in `rect` (wrapping at its width when `wrap`).
  std::vector<GlyphQuad> layout(const std::string& text, int pixelSize, bool bold, const UiRect& rect, int halign,
                                int valign, bool wrap);
  // Code points no loaded font has a glyph for.
  std::vector<char32_t> missingGlyphs(const std::string& text);
  // Code points laid out so far that no font could draw (they show as the font's blank box).
  const std::set<char32_t>& undrawn() const { return undrawn_; }

 private:
  struct Glyph {
    unsigned texture = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int w = 0, h = 0;
    int ascent = 0;
    float advance = 0;
  };
  struct Page {
    unsigned texture = 0;
    int shelfX = 0, shelfY = 0, shelfH = 0;
  };
  TTF_Font* font(int face, int pixelSize);
  int faceFor(char32_t cp, bool bold, int pixelSize);
  const Glyph& glyph(int face, int pixelSize, char32_t cp);
  bool place(int w, int h, Page*& page, int& x, int& y);

  FontFiles files_;
  std::vector<std::string> faces_;  // 0 regular, 1 bold, 2 cjk regular, 3 cjk bold (empty when absent)
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  std::map<std::tuple<int, int, char32_t>, Glyph> glyphs_;
  std::vector<std::unique_ptr<Page>> pages_;
  std::set<char32_t> undrawn_;
  bool ttfStarted_ = false;
};

}  // namespace outpost::app
