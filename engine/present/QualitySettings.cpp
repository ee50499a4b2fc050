/*
 * Reads the quality levels from a JSON file and picks the one the World asks for. current() goes
 * through levelIndex() to levels(), which calls load() on first use and again after the content
 * root has changed. load() hands the file to parse() and keeps the built-in list when that throws.
 */
#include "engine/present/QualitySettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace outpost {

std::vector<QualityLevel> QualitySettings::builtIn() {
  return {{"Very Low", false, 0.5f}, {"Low", false, 0.6f},      {"Medium", true, 0.75f},
          {"High", true, 0.85f},     {"Very High", true, 1.0f}, {"Ultra", true, 1.0f}};
}

std::vector<QualityLevel> QualitySettings::parse(const Json& j) {
  if (!j.is_object() || !j.contains("levels")) throw std::runtime_error("expected {\"levels\": [...]}");
  // Unknown keys are refused here and in each level, so a misspelt name is reported instead of
  // being ignored.
  for (const auto& [k, v] : j.items())
    if (k != "levels") throw std::runtime_error("unknown key \"" + k + "\"");
  const Json& list = j["levels"];
  if (!list.is_array() || list.empty()) throw std::runtime_error("levels: expected a non-empty array");
  std::vector<QualityLevel> out;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = "levels[" + std::to_string(i) + "]";
    const Json& e = list[i];
    if (!e.is_object()) throw std::runtime_error(at + ": expected {name, shadows, resolutionScale}");
    // Keys left out keep the defaults, shadows off and scale 1; only the name is required.
    QualityLevel q;
    bool named = false;
    for (const auto& [k, v] : e.items()) {
      if (k == "name") {
        if (!v.is_string() || v.get<std::string>().empty())
          throw std::runtime_error(at + ".name: expected a non-empty string");
        q.name = v.get<std::string>();
        named = true;
      } else if (k == "shadows") {
        if (!v.is_boolean()) throw std::runtime_error(at + ".shadows: expected a bool");
        q.shadows = v.get<bool>();
      } else if (k == "resolutionScale") {
        // Anything but a number becomes -1, so the range check below refuses it with the same
        // message.
        const double s = v.is_number() ? v.get<double>() : -1;
        if (!(s > 0 && s <= 2)) throw std::runtime_error(at + ".resolutionScale: expected a number in (0, 2]");
        q.resolutionScale = static_cast<float>(s);
      } else {
        throw std::runtime_error(at + ": unknown key \"" + k + "\"");
      }
    }
    if (!named) throw std::runtime_error(at + ": missing \"name\"");
    out.push_back(std::move(q));
  }
  return out;
}

void QualitySettings::load() {
  // Set before reading, so a missing or broken file is tried and logged once per content root, not
  // at every query.
  loaded_ = true;
  loadedRoot_ = world_.resources().root();
  const auto file = loadedRoot_ / "quality.json";
  // In place before the file is tried: the early return and a throw from parse both leave this
  // list standing.
  levels_ = builtIn();
  std::ifstream in(file);
  if (!in) {
    world_.log().warning("quality levels: " + file.string() + " not found; using the built-in levels");
    return;
  }
  try {
    levels_ = parse(Json::parse(in));
  } catch (const std::exception& e) {
    world_.log().error("quality levels: " + file.string() + ": " + e.what() + "; using the built-in levels");
  }
}

// The reference is to the stored list, so a later reload replaces what it refers to.
const std::vector<QualityLevel>& QualitySettings::levels() {
  if (!loaded_ || loadedRoot_ != world_.resources().root()) load();
  return levels_;
}

int QualitySettings::levelIndex() {
  const int n = static_cast<int>(levels().size());
  // n is at least 1, because parse refuses an empty array, so the clamp's limits are in order.
  // With six levels, 9 becomes 5 and -1 becomes 0.
  return std::clamp(world_.qualityLevel(), 0, n - 1);
}

const QualityLevel& QualitySettings::current() { return levels()[static_cast<size_t>(levelIndex())]; }

}  // namespace outpost
