/*
 * Turns UTF-8 strings into textured quads, rasterising glyphs on demand. Each code point is
 * matched to a face that has it, its bitmap is rendered and packed into a GL page on first use,
 * and the layout step then places the cached glyphs in lines. Fonts and glyphs are cached per face
 * and pixel size until destruction, so each new size costs fresh rasterising and page space.
 * Initialisation has to succeed before a font is opened, and a GL context must be current whenever
 * a new glyph is uploaded and when the pages are deleted.
 */
#include "app/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>

namespace outpost::app {
namespace {

// Side of a square atlas page in texels. A glyph bitmap larger than this in either direction is
// not drawn, though its advance still takes up room in the line.
constexpr int kPageSize = 1024;
const char32_t kReplacement = 0xFFFD;

// Ranges for which faceFor asks the CJK face first, even when the Latin face has the sign too.
// Ideographs above U+FFFF give false here, but still reach the CJK face when the Latin one lacks
// them.
bool isCjk(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xA960 && cp <= 0xA97F) ||
         (cp >= 0xAC00 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

}  // namespace

std::vector<char32_t> decodeUtf8(const std::string& s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The high bits of the lead byte give the number of continuation bytes; -1 marks a byte that
    // cannot lead and keeps ok false, so minimum[extra] is not read with it. A sequence cut off by
    // the end of the string fails here, before its bytes are read. For E2 82 AC, extra is 2, the
    // lead contributes 0x2, and the loop builds 0x82 and then 0x20AC.
    const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    bool ok = extra > 0 && i + size_t(extra) < s.size();
    char32_t cp = ok ? char32_t(c & (0x3F >> extra)) : 0;
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are malformed too.
    static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
    if (ok && (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      // Only one byte is skipped, so a good character right after a broken lead survives: E2 41
      // reads as U+FFFD and then 'A'.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

FontFiles findSystemFonts() {
  namespace fs = std::filesystem;
  FontFiles f;
  std::vector<fs::path> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME")) roots.push_back(fs::path(home) / ".fonts");
  std::string droid;
  for (const auto& root : roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    // The error_code overloads keep a folder that cannot be read from throwing; an error ends the
    // walk of this root and the next one is still searched. The first file found under a name
    // wins.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         it != end && !ec; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const std::string path = it->path().string();
      if (name == "DejaVuSans.ttf" && f.regular.empty()) f.regular = path;
      else if (name == "DejaVuSans-Bold.ttf" && f.bold.empty()) f.bold = path;
      else if (name == "NotoSansCJK-Regular.ttc" && f.cjkRegular.empty()) f.cjkRegular = path;
      else if (name == "NotoSansCJK-Bold.ttc" && f.cjkBold.empty()) f.cjkBold = path;
      else if (name == "DroidSansFallbackFull.ttf" && droid.empty()) droid = path;
    }
  }
  // The small fallback covers Japanese but few Hangul syllables: only when Noto is absent.
  if (f.cjkRegular.empty()) f.cjkRegular = droid;
  // Has to follow the line above, so that a missing CJK bold also inherits the small fallback
  // font.
  if (f.cjkBold.empty()) f.cjkBold = f.cjkRegular;
  if (f.bold.empty()) f.bold = f.regular;
  return f;
}

TextSystem::TextSystem() = default;

TextSystem::~TextSystem() {
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  for (auto& p : pages_) glDeleteTextures(1, &p->texture);
  if (ttfStarted_) TTF_Quit();
}

bool TextSystem::init(std::string& error) {
  if (TTF_Init() != 0) {
    error = std::string("SDL_ttf: ") + TTF_GetError();
    return false;
  }
  // Set before the font search, so that the destructor still calls TTF_Quit when no font is found.
  ttfStarted_ = true;
  files_ = findSystemFonts();
  if (files_.regular.empty() && files_.cjkRegular.empty()) {
    error = "no font found (install fonts-dejavu-core and fonts-noto-cjk)";
    return false;
  }
  // Filled on success only: ready() tests just this, which makes layout return nothing after a
  // failed init.
  faces_ = {files_.regular, files_.bold, files_.cjkRegular, files_.cjkBold};
  return true;
}

TTF_Font* TextSystem::font(int face, int pixelSize) {
  auto key = std::make_pair(face, pixelSize);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  if (!faces_[face].empty()) f = TTF_OpenFont(faces_[face].c_str(), pixelSize);
  // A failed open is cached as null too, so it is tried once per face and size and not again for
  // each glyph.
  fonts_[key] = f;
  return f;
}

int TextSystem::faceFor(char32_t cp, bool bold, int pixelSize) {
  int latin = bold ? 1 : 0, cjk = bold ? 3 : 2;
  TTF_Font* primary = font(latin, pixelSize);
  if (primary && !isCjk(cp) && TTF_GlyphIsProvided32(primary, cp)) return latin;
  TTF_Font* fallback = font(cjk, pixelSize);
  if (fallback && TTF_GlyphIsProvided32(fallback, cp)) return cjk;
  if (primary && TTF_GlyphIsProvided32(primary, cp)) return latin;  // a CJK-range sign only the Latin face has
  // No face has the sign. It is recorded, and a face is returned all the same so that the line
  // keeps an advance for it.
  undrawn_.insert(cp);
  return primary ? latin : cjk;
}

std::vector<char32_t> TextSystem::missingGlyphs(const std::string& text) {
  std::vector<char32_t> out;
  for (char32_t cp : decodeUtf8(text)) {
    if (cp == '\n' || cp == ' ') continue;
    TTF_Font* a = font(0, 16);
    TTF_Font* b = font(2, 16);
    if (!(a && TTF_GlyphIsProvided32(a, cp)) && !(b && TTF_GlyphIsProvided32(b, cp))) out.push_back(cp);
  }
  return out;
}

// Shelf packing: glyphs go left to right on a shelf as tall as its tallest glyph. With shelfX
// 1000, shelfY 0 and shelfH 40, a glyph 30 wide would end at 1030, so it starts a new shelf at y
// 41. Only the newest page is tried; when that is full a page is added, and the second attempt
// fits because the size was checked first.
bool TextSystem::place(int w, int h, Page*& page, int& x, int& y) {
  if (w > kPageSize || h > kPageSize) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!pages_.empty()) {
      Page& p = *pages_.back();
      if (p.shelfX + w > kPageSize) {
        p.shelfY += p.shelfH + 1;
        p.shelfX = 0;
        p.shelfH = 0;
      }
      if (p.shelfY + h <= kPageSize) {
        page = &p;
        x = p.shelfX;
        y = p.shelfY;
        // The spare texel, like the one between shelves, keeps linear filtering from blending in a
        // neighbouring glyph.
        p.shelfX += w + 1;
        p.shelfH = std::max(p.shelfH, h);
        return true;
      }
    }
    auto p = std::make_unique<Page>();
    glGenTextures(1, &p->texture);
    glBindTexture(GL_TEXTURE_2D, p->texture);
    std::vector<uint8_t> zero(size_t(kPageSize) * kPageSize, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    pages_.push_back(std::move(p));
  }
  return false;
}

// The entry is stored even when nothing could be rendered or placed; its texture stays 0, and
// layout then skips the quad but keeps the advance. Map nodes do not move, so returned references
// stay valid as glyphs are added.
const TextSystem::Glyph& TextSystem::glyph(int face, int pixelSize, char32_t cp) {
  auto key = std::make_tuple(face, pixelSize, cp);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  TTF_Font* f = font(face, pixelSize);
  if (f) {
    g.ascent = TTF_FontAscent(f);
    int minx, maxx, miny, maxy, advance = 0;
    if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) g.advance = float(advance);
    SDL_Surface* s = cp == ' ' ? nullptr : TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (s) {
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      if (argb) {
        Page* page = nullptr;
        int x = 0, y = 0;
        if (place(argb->w, argb->h, page, x, y)) {
          // Only the alpha byte is kept, since a page holds coverage and no colour. Rows are
          // addressed by pitch because a surface may pad them.
          std::vector<uint8_t> alpha(size_t(argb->w) * argb->h);
          SDL_LockSurface(argb);
          for (int row = 0; row < argb->h; ++row) {
            const auto* px = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                               size_t(row) * argb->pitch);
            for (int col = 0; col < argb->w; ++col) alpha[size_t(row) * argb->w + col] = uint8_t(px[col] >> 24);
          }
          SDL_UnlockSurface(argb);
          glBindTexture(GL_TEXTURE_2D, page->texture);
          glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
          glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, argb->w, argb->h, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
          g.texture = page->texture;
          g.w = argb->w;
          g.h = argb->h;
          g.u0 = float(x) / kPageSize;
          g.v0 = float(y) / kPageSize;
          g.u1 = float(x + argb->w) / kPageSize;
          g.v1 = float(y + argb->h) / kPageSize;
        }
        SDL_FreeSurface(argb);
      }
    }
  }
  return glyphs_.emplace(key, g).first->second;
}

std::vector<GlyphQuad> TextSystem::layout(const std::string& text, int pixelSize, bool bold, const UiRect& rect,
                                          int halign, int valign, bool wrap) {
  std::vector<GlyphQuad> out;
  if (!ready() || text.empty()) return out;
  pixelSize = std::clamp(pixelSize, 1, 512);
  TTF_Font* mainFont = font(bold ? 1 : 0, pixelSize);
  if (!mainFont) mainFont = font(bold ? 3 : 2, pixelSize);
  if (!mainFont) return out;
  const int lineSkip = TTF_FontLineSkip(mainFont);
  const int mainAscent = TTF_FontAscent(mainFont);

  struct Placed {
    int face;
    char32_t cp;
    float x;
  };
  std::vector<std::vector<Placed>> lines(1);
  std::vector<float> widths(1, 0.0f);
  float pen = 0;
  size_t lastSpace = SIZE_MAX;  // index in the current line after which it may break
  for (char32_t cp : decodeUtf8(text)) {
    if (cp == '\r') continue;
    if (cp == '\n') {
      widths.back() = pen;
      lines.emplace_back();
      widths.push_back(0);
      pen = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    int face = faceFor(cp, bold, pixelSize);
    const Glyph& g = glyph(face, pixelSize, cp);
    // A space never starts a new line; it may hang over the edge instead. With a width of 40 and
    // advances of 10, "ab cd" overflows at 'd': the line is cut after the space, its width becomes
    // 20, 'c' moves from x 30 to 0, and 'd' follows at 10.
    if (wrap && rect.w > 0 && pen + g.advance > rect.w && !lines.back().empty() && cp != ' ') {
      auto& line = lines.back();
      // Break after the last space, or before this glyph when the line has none (CJK text).
      size_t cut = lastSpace != SIZE_MAX ? lastSpace + 1 : line.size();
      std::vector<Placed> carried(line.begin() + long(cut), line.end());
      float lineWidth = cut == 0 ? 0 : (cut < line.size() ? line[cut].x : pen);
      if (lastSpace != SIZE_MAX) lineWidth = line[lastSpace].x;  // drop the trailing space
      line.resize(cut);
      widths.back() = lineWidth;
      // With nothing to carry over, shifting by the whole pen restarts the new line at 0.
      float shift = carried.empty() ? pen : carried.front().x;
      for (auto& p : carried) p.x -= shift;
      pen -= shift;
      lines.push_back(std::move(carried));
      widths.push_back(0);
      lastSpace = SIZE_MAX;
    }
    if (cp == ' ') lastSpace = lines.back().size();
    lines.back().push_back({face, cp, pen});
    pen += g.advance;
  }
  widths.back() = pen;

  const float total = float(lines.size() * lineSkip);
  float top = rect.y + rect.h;  // y up: the top edge of the first line
  // In a rect at y 0 of height 100, two lines of 20 start from 70 when centred and from 40 when
  // set at the bottom. Text taller than the rect runs over its edges.
  if (valign == 1) top = rect.y + rect.h * 0.5f + total * 0.5f;
  else if (valign == 2) top = rect.y + total;
  for (size_t li = 0; li < lines.size(); ++li) {
    float baseline = top - float(li * lineSkip) - float(mainAscent);
    float x0 = rect.x;
    if (halign == 1) x0 = rect.x + (rect.w - widths[li]) * 0.5f;
    else if (halign == 2) x0 = rect.x + rect.w - widths[li];
    // Whole pixels keep texels and screen pixels aligned, so linear filtering does not blur the
    // glyphs.
    x0 = std::floor(x0);
    baseline = std::floor(baseline);
    for (const auto& p : lines[li]) {
      const Glyph& g = glyph(p.face, pixelSize, p.cp);
      if (!g.texture) continue;
      GlyphQuad q;
      q.x0 = x0 + p.x;
      q.x1 = q.x0 + float(g.w);
      // Each glyph hangs from its own face's ascent, so Latin and CJK signs share one baseline
      // although their bitmaps differ in height.
      q.y1 = baseline + float(g.ascent);
      q.y0 = q.y1 - float(g.h);
      // Atlas rows run top to bottom; the quad's top edge takes v0.
      q.u0 = g.u0;
      q.u1 = g.u1;
      q.v0 = g.v1;
      q.v1 = g.v0;
      q.texture = g.texture;
      out.push_back(q);
    }
  }
  return out;
}

}  // namespace outpost::app
