#pragma once
// Placeholder sounds made from code: each recipe turns a few parameters into mono samples, so
// that every clip a scene names can be heard before a real recording replaces it. Deterministic:
// the same table line gives the same samples on every machine.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace outpost::soundgen {

constexpr int kRate = 22050;

struct Params {
  std::map<std::string, float> values;
  // The value of `key`, or `fallback` when the line does not set it.
  float get(const std::string& key, float fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
};

struct Recipe {
  const char* name;
  const char* parameters;  // the keys it reads, with their defaults, for the table's reader
  std::vector<float> (*make)(const Params& p);
};

// Every recipe, by name.
const std::vector<Recipe>& recipes();
const Recipe* findRecipe(const std::string& name);

// One line of the table: "<clip name> <recipe> [key=value ...]".
struct Entry {
  std::string clip;
  const Recipe* recipe = nullptr;
  Params params;
};
// Reads the table; blank lines and lines starting with '#' are skipped. Throws
// std::runtime_error naming "<label>:<line>" and the fault (unknown recipe, bad value, a
// clip named twice).
std::vector<Entry> parseTable(const std::string& text, const std::string& label);

// 16-bit PCM mono WAV at kRate; false when the file cannot be written.
bool writeWav(const std::string& file, const std::vector<float>& samples);

}  // namespace outpost::soundgen
