/*
 * Synthesises short mono sounds from arithmetic, reads the text table that says which to make, and
 * stores samples as WAV. A caller parses the table, calls `make` of each entry's recipe with the
 * entry's parameters, and passes the samples to `writeWav`. A recipe fills or adds layers into one
 * buffer and scales it last, so the levels inside a recipe set only the balance between layers,
 * not the final loudness. Noise and filter state lives in objects local to a call, so one sound
 * never influences the next.
 */
#include "tools/soundgen/Recipes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

namespace outpost::soundgen {
namespace {

constexpr float kPi = 3.14159265358979f;

// xorshift: noise that is the same on every run.
struct Noise {
  uint32_t s;
  // Xorshift can never leave the state 0, which would give a constant instead of noise, so seed 0
  // is swapped for another value.
  explicit Noise(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Maps the 32-bit state to the range -1 to 1.
    return float(s) / 2147483648.0f - 1.0f;
  }
};

// Seconds to samples, rounded down but at least 1, so no buffer is empty. Used as an offset, 0
// seconds therefore means sample 1.
int count(float seconds) { return std::max(1, int(seconds * kRate)); }
float timeOf(int i) { return float(i) / kRate; }

// A two-pole resonator: noise or a buzz through it gets the colour of a body or a vowel.
struct Resonator {
  float a1, a2, gain, y1 = 0, y2 = 0;
  Resonator(float hz, float bandwidth) {
    // The pole radius: below 1 for a positive bandwidth, so the ringing dies away. A bandwidth of
    // 90 gives r of about 0.987 and a gain of about 0.013; the narrower the band, the longer it
    // rings and the smaller the gain.
    const float r = std::exp(-kPi * bandwidth / kRate);
    a1 = 2 * r * std::cos(2 * kPi * hz / kRate);
    a2 = -r * r;
    gain = 1 - r;
  }
  float operator()(float x) {
    const float y = gain * x + a1 * y1 + a2 * y2;
    // The older output must be shifted before `y1` is overwritten.
    y2 = y1;
    y1 = y;
    return y;
  }
};

// One-pole filter: each output moves the fraction `k` of the way from the last output to the
// input. At 900 Hz `k` is about 0.23; a higher cutoff brings it closer to 1 and dulls less.
struct LowPass {
  float k, y = 0;
  explicit LowPass(float hz) : k(1 - std::exp(-2 * kPi * hz / kRate)) {}
  float operator()(float x) { return y += k * (x - y); }
};

// Scales the loudest sample to `peak`.
std::vector<float> normalized(std::vector<float> s, float peak = 0.9f) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  // A silent buffer is returned as it is, since there is no peak to divide by.
  if (m > 0)
    for (float& v : s) v *= peak / m;
  return s;
}

// The end blended into the start, so that a looping clip has no seam.
std::vector<float> looped(std::vector<float> s, float fadeSeconds) {
  // The fade takes at most a third of the clip, so the blended start and the removed tail cannot
  // overlap.
  const int fade = std::min(int(s.size() / 3), count(fadeSeconds));
  const size_t n = s.size() - size_t(fade);
  for (int i = 0; i < fade; ++i) {
    const float a = float(i) / float(fade);
    // At i = 0 the result is purely s[n], the sample that followed s[n - 1] before the cut, so
    // playback wraps without a jump. By the end of the fade the original start has taken over.
    s[size_t(i)] = s[size_t(i)] * a + s[n + size_t(i)] * (1 - a);
  }
  // The clip gets shorter by the fade, so callers make that much extra: `tension` at length 4
  // makes 5 s, fades over 1 s and keeps 4 s.
  s.resize(n);
  return s;
}

// A short bright transient: the metal of a click.
void addClick(std::vector<float>& s, float at, float hz, float level, uint32_t seed) {
  Noise n(seed);
  Resonator body(hz, hz * 0.08f);
  // `i` walks the buffer and `j` the time since the click began. After 0.05 s the envelope is down
  // to about 0.001, so stopping there is not heard; a click near the end is cut at the buffer's
  // edge.
  for (int i = count(at), j = 0; i < int(s.size()) && j < count(0.05f); ++i, ++j) {
    const float env = std::exp(-timeOf(j) * 140);
    s[size_t(i)] += (body(n.next()) * 6 + n.next() * 0.3f) * env * level;
  }
}

// Band-passed noise that swells and fades: cloth, a swing through the air, a slide.
void addSwish(std::vector<float>& s, float at, float length, float hz, float level, uint32_t seed) {
  Noise n(seed);
  Resonator band(hz, hz * 0.7f);
  for (int i = count(at), j = 0; i < int(s.size()) && j < count(length); ++i, ++j) {
    // Half a sine, squared below: zero at both ends and loudest in the middle, so the layer enters
    // and leaves without a click.
    const float env = std::sin(kPi * timeOf(j) / length);
    s[size_t(i)] += band(n.next()) * 4 * env * env * level;
  }
}

// A falling sine: the thump of a body, a kick of a shot.
void addThump(std::vector<float>& s, float at, float hz, float decay, float level) {
  float phase = 0;
  for (int i = count(at), j = 0; i < int(s.size()); ++i, ++j) {
    const float t = timeOf(j);
    const float env = std::exp(-t * decay);
    if (env < 1e-3f) break;
    // The frequency starts at 1.8 times `hz` and settles to `hz`. Because it changes, the phase is
    // summed step by step; computing it from `t` times the current frequency would bend the pitch
    // wrongly.
    phase += 2 * kPi * hz * (1 + 0.8f * std::exp(-t * 30)) / kRate;
    s[size_t(i)] += std::sin(phase) * env * level;
  }
}

// A voice: a buzz at a gliding pitch through two vowel formants, with breath.
std::vector<float> voice(float seconds, float f0From, float f0To, float f1, float f2, float vibrato, float breath,
                         uint32_t seed) {
  std::vector<float> s(size_t(count(seconds)));
  Noise n(seed);
  Resonator a(f1, 90), b(f2, 120);
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // `u` is the position in the clip from 0 towards 1; it drives both the pitch glide and the
    // fade-out. A `pain` at pitch 1 glides from 260 to 170 Hz and passes 215 halfway.
    const float t = timeOf(int(i)), u = t / seconds;
    const float f0 = (f0From + (f0To - f0From) * u) * (1 + vibrato * std::sin(2 * kPi * 5.5f * t));
    phase += f0 / kRate;
    // The phase is counted in whole cycles here, not radians, and kept in 0 to 1 so that the next
    // line can turn it into a sawtooth from -1 to 1.
    phase -= std::floor(phase);
    const float buzz = 2 * phase - 1 + n.next() * breath;
    // Rises over the first 0.05 s, then falls to nearly nothing at the end.
    const float env = std::min(1.0f, t * 20) * std::pow(1 - u, 1.5f);
    s[i] = (a(buzz) + 0.6f * b(buzz)) * env;
  }
  return normalized(s, 0.8f);
}

std::vector<float> gunshot(const Params& p) {
  const float pitch = p.get("pitch", 1), length = p.get("length", 0.4f);
  std::vector<float> s(size_t(count(length)));
  Noise n(uint32_t(p.get("seed", 1)));
  LowPass tone(2400 * pitch);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(int(i));
    // Two decays on the same noise: a fast crack and a quiet, slower tail that starts at 0.15 of
    // its level.
    s[i] = tone(n.next()) * (std::exp(-t * 38 / pitch) + 0.15f * std::exp(-t * 6));
  }
  addThump(s, 0, 70 * pitch, 18, 0.9f * p.get("boom", 1));
  // The click has its own fixed seed, so the `seed` parameter changes only the noise above.
  addClick(s, 0, 3200 * pitch, 0.3f, 7);
  return normalized(s);
}

std::vector<float> click(const Params& p) {
  std::vector<float> s(size_t(count(0.12f)));
  addClick(s, 0.005f, 2600 * p.get("pitch", 1), 1, 3);
  addClick(s, 0.035f, 1700 * p.get("pitch", 1), 0.5f, 4);
  return normalized(s, 0.6f);
}

std::vector<float> reload(const Params& p) {
  const float pitch = p.get("pitch", 1);
  std::vector<float> s(size_t(count(1.1f)));
  addClick(s, 0.05f, 1500 * pitch, 1, 11);         // magazine out
  // Ends at 0.5 s, just before the click and thump that land together at 0.52 s. `pitch` moves
  // only the clicks.
  addSwish(s, 0.25f, 0.25f, 1800, 0.25f, 12);     // the new one slides in
  addClick(s, 0.52f, 1100 * pitch, 1.2f, 13);      // seated
  addThump(s, 0.52f, 140, 40, 0.3f);
  addClick(s, 0.85f, 2400 * pitch, 0.9f, 14);      // the slide racked
  addClick(s, 0.92f, 2000 * pitch, 0.8f, 15);
  return normalized(s, 0.7f);
}

std::vector<float> weaponSwitch(const Params&) {
  std::vector<float> s(size_t(count(0.7f)));
  addSwish(s, 0, 0.45f, 700, 0.6f, 21);
  addClick(s, 0.5f, 1900, 0.8f, 22);
  addThump(s, 0.5f, 160, 35, 0.25f);
  return normalized(s, 0.6f);
}

std::vector<float> raise(const Params&) {
  std::vector<float> s(size_t(count(0.4f)));
  addSwish(s, 0, 0.25f, 900, 0.5f, 31);
  addClick(s, 0.26f, 2200, 0.6f, 32);
  return normalized(s, 0.5f);
}

std::vector<float> pain(const Params& p) {
  const float pitch = p.get("pitch", 1);
  return voice(p.get("length", 0.45f), 260 * pitch, 170 * pitch, 750, 1250, 0.02f, 0.25f, uint32_t(p.get("seed", 41)));
}

std::vector<float> groan(const Params& p) {
  const float pitch = p.get("pitch", 1);
  return voice(p.get("length", 1.4f), 95 * pitch, 70 * pitch, 420, 820, 0.06f, 0.6f, uint32_t(p.get("seed", 51)));
}

std::vector<float> strike(const Params& p) {
  std::vector<float> s(size_t(count(0.5f)));
  // The swing lasts until 0.22 s and so overlaps the impact at 0.2 s slightly.
  addSwish(s, 0, 0.22f, 500, 0.8f, 61);
  addThump(s, 0.2f, 85 * p.get("pitch", 1), 22, 1);
  Noise n(62);
  LowPass dull(900);
  for (int i = count(0.2f), j = 0; i < int(s.size()); ++i, ++j) s[size_t(i)] += dull(n.next()) * std::exp(-timeOf(j) * 30);
  return normalized(s);
}

std::vector<float> footstep(const Params& p) {
  const bool wood = p.get("wood", 0) != 0;
  std::vector<float> s(size_t(count(0.25f)));
  Noise n(uint32_t(p.get("seed", 71)));
  // `seed` matters only in the other branch: the wooden step is built from a thump and clicks with
  // fixed seeds.
  if (wood) {
    addThump(s, 0, 180 * p.get("pitch", 1), 30, 0.8f);
    addClick(s, 0, 650 * p.get("pitch", 1), 0.7f, 72);
    addClick(s, 0.012f, 380, 0.5f, 73);
  } else {
    // Grit under a sole: dull noise with a soft heel and a scuff.
    LowPass dull(700 * p.get("pitch", 1));
    for (size_t i = 0; i < s.size(); ++i) {
      const float t = timeOf(int(i));
      // The second term is a bell-shaped bump centred on 0.07 s, the scuff after the heel.
      s[i] = dull(n.next()) * (std::exp(-t * 40) + 0.4f * std::exp(-std::pow((t - 0.07f) * 40, 2.0f)));
    }
    addThump(s, 0, 60, 45, 0.4f);
  }
  return normalized(s, 0.6f);
}

std::vector<float> hum(const Params& p) {
  const float hz = p.get("hz", 50);
  // A whole number of periods, so that the loop has no seam.
  const float seconds = std::round(2 * hz) / hz;
  std::vector<float> s(size_t(count(seconds)));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(int(i));
    const float w = 2 * kPi * hz * t;
    // The overtones are whole multiples of `hz`, so they close with it. At 50 Hz the clip is 100
    // periods, 2 s, which is also one full turn of the slow swell.
    s[i] = (std::sin(w) * 0.5f + std::sin(2 * w) * 0.3f + std::sin(3 * w) * 0.15f + std::sin(5 * w) * 0.05f) *
           (0.85f + 0.15f * std::sin(2 * kPi * 0.5f * t));
  }
  return normalized(s, 0.6f);
}

std::vector<float> heartbeat(const Params& p) {
  // The clip is exactly one beat, so looping it gives the rate: 72 bpm makes 0.83 s. Above 250 bpm
  // it is shorter than 0.24 s and the second thump falls outside and is dropped.
  const float period = 60.0f / p.get("bpm", 72);
  std::vector<float> s(size_t(count(period)));
  addThump(s, 0, 55, 26, 1);
  addThump(s, 0.24f, 48, 30, 0.7f);
  return normalized(s, 0.8f);
}

std::vector<float> tension(const Params& p) {
  const float hz = p.get("hz", 55), seconds = p.get("length", 4);
  std::vector<float> s(size_t(count(seconds + 1)));
  Noise n(uint32_t(p.get("seed", 81)));
  Resonator air(hz * 8, hz * 4);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(int(i));
    // Two tones a little apart beat slowly against each other: unease without a melody.
    s[i] = std::sin(2 * kPi * hz * t) * 0.5f + std::sin(2 * kPi * hz * 1.498f * t) * 0.25f +
           std::sin(2 * kPi * (hz + 0.7f) * t) * 0.4f + air(n.next()) * 1.5f * p.get("air", 1);
    // The swell's period is the length asked for, so it is back at the same level where the loop
    // closes.
    s[i] *= 0.75f + 0.25f * std::sin(2 * kPi * t / seconds);
  }
  return normalized(looped(s, 1), 0.7f);
}

std::vector<float> uiClick(const Params& p) {
  std::vector<float> s(size_t(count(0.06f)));
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(int(i));
    s[i] = std::sin(2 * kPi * 1400 * p.get("pitch", 1) * t) * std::exp(-t * 90);
  }
  return normalized(s, 0.5f);
}

std::vector<float> wind(const Params& p) {
  const float seconds = p.get("length", 6);
  std::vector<float> s(size_t(count(seconds + 1.5f)));
  Noise n(uint32_t(p.get("seed", 91)));
  LowPass low(300), gust(900);
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = timeOf(int(i));
    // `g` stays within 0 to 1. The two periods, 3.1 and 1.7 s, do not line up soon, which keeps
    // the gusts irregular.
    const float g = 0.5f + 0.5f * std::sin(2 * kPi * t / 3.1f) * std::sin(2 * kPi * t / 1.7f + 1);
    const float x = n.next();
    s[i] = low(x) * 3 + gust(x) * g * 1.5f;
  }
  return normalized(looped(s, 1.5f), 0.5f);
}

// The parameter strings are more than help text: `parseTable` refuses a key not listed here, so a
// key newly read by a recipe must be added. The defaults shown are not parsed; the real ones are
// in the recipes' `get` calls and must be kept in step.
const std::vector<Recipe> kRecipes = {
    {"gunshot", "pitch=1 length=0.4 boom=1 seed=1", gunshot},
    {"click", "pitch=1", click},
    {"reload", "pitch=1", reload},
    {"switch", "", weaponSwitch},
    {"raise", "", raise},
    {"pain", "pitch=1 length=0.45 seed=41", pain},
    {"groan", "pitch=1 length=1.4 seed=51", groan},
    {"strike", "pitch=1", strike},
    {"footstep", "wood=0 pitch=1 seed=71", footstep},
    {"hum", "hz=50", hum},
    {"heartbeat", "bpm=72", heartbeat},
    {"tension", "hz=55 length=4 air=1 seed=81", tension},
    {"uiclick", "pitch=1", uiClick},
    {"wind", "length=6 seed=91", wind},
};

bool knownKey(const Recipe& r, const std::string& key) {
  std::istringstream in(r.parameters);
  // Compares the part before '=' of each listed word; an empty string means that the recipe
  // accepts no keys.
  for (std::string kv; in >> kv;)
    if (kv.substr(0, kv.find('=')) == key) return true;
  return false;
}

}  // namespace

const std::vector<Recipe>& recipes() { return kRecipes; }

// The match is exact. The pointer stays valid for the program's run, as the table is constant;
// null means no such recipe.
const Recipe* findRecipe(const std::string& name) {
  for (const Recipe& r : kRecipes)
    if (name == r.name) return &r;
  return nullptr;
}

std::vector<Entry> parseTable(const std::string& text, const std::string& label) {
  std::vector<Entry> out;
  std::set<std::string> seen;
  std::istringstream in(text);
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    // Always throws, so the code after a failed check can rely on it, such as the use of
    // `e.recipe` below. Skipped lines are counted too, so the number matches the file.
    auto fail = [&](const std::string& why) {
      throw std::runtime_error(label + ":" + std::to_string(lineNo) + ": " + why);
    };
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // '#' starts a comment only at the first word; later in a line it is read as a parameter and
    // refused.
    if (w.empty() || w[0][0] == '#') continue;
    if (w.size() < 2) fail("expected '<clip name> <recipe> [key=value ...]'");
    Entry e;
    e.clip = w[0];
    // The tool builds the output file's name from the clip name, so it must not lead into another
    // folder.
    if (e.clip.find('/') != std::string::npos || e.clip.find("..") != std::string::npos)
      fail("a clip name cannot hold '/' or '..'");
    if (!seen.insert(e.clip).second) fail("clip '" + e.clip + "' is listed twice");
    e.recipe = findRecipe(w[1]);
    if (!e.recipe) {
      std::string names;
      for (const Recipe& r : kRecipes) names += std::string(names.empty() ? "" : ", ") + r.name;
      fail("unknown recipe '" + w[1] + "' (" + names + ")");
    }
    for (size_t i = 2; i < w.size(); ++i) {
      const size_t eq = w[i].find('=');
      const std::string key = w[i].substr(0, eq);
      float v = 0;
      const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
      // The whole value must be a number: "1.2x" stops before the end and is refused. "inf" and
      // "nan" do parse, hence the separate finite check.
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (eq == std::string::npos || value.empty() || ec != std::errc() || p != value.data() + value.size() ||
          !std::isfinite(v))
        fail("expected key=number, not '" + w[i] + "'");
      if (!knownKey(*e.recipe, key))
        fail("recipe '" + w[1] + "' has no parameter '" + key + "' (" + e.recipe->parameters + ")");
      // Lengths and pitches far outside what a placeholder needs would make huge files.
      if (v < 0 || v > 1000) fail("'" + w[i] + "' is out of range (0 to 1000)");
      // A key given twice keeps its last value.
      e.params.values[key] = v;
    }
    // Checked after the loop, when the final value is known: length=600 passes the general range
    // but stops here. Recipes without a length pass through the fallback of 1.
    if (e.params.get("length", 1) > 30) fail("a placeholder is at most 30 s long");
    out.push_back(std::move(e));
  }
  return out;
}

bool writeWav(const std::string& file, const std::vector<float>& samples) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  // These write the bytes in memory order, which on a little-endian machine is the order WAV uses.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = uint32_t(samples.size() * 2);
  out.write("RIFF", 4);
  // The size of all that follows this field: 36 header bytes plus the samples. A 0.4 s gunshot has
  // 8820 samples, so 17640 bytes and 17676 here.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (float v : samples) {
    // Clamping first keeps the conversion within 16 bits, where a louder sample would wrap to the
    // opposite sign. 0.9 becomes 29490, and -1 becomes -32767.
    const float c = std::clamp(v, -1.0f, 1.0f);
    u16(uint16_t(int16_t(std::lround(c * 32767))));
  }
  return bool(out);
}

}  // namespace outpost::soundgen
