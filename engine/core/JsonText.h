#pragma once
// Parsing JSON text that comes from outside (scene files, console lines) with a bound on its
// nesting. nlohmann's parser itself does not recurse, but copying, comparing and printing a
// parsed value do, one stack frame per level: a few thousand brackets in a file would then
// overflow the stack far from the parser. Real scenes nest a few dozen levels.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace outpost {

constexpr int kMaxJsonDepth = 256;

struct JsonTooDeep : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws Json's parse_error / out_of_range for malformed text (out_of_range for a number too
// large for a double, such as 1e400) and JsonTooDeep past `maxDepth` levels of arrays/objects.
inline nlohmann::json parseJsonBounded(const std::string& text, int maxDepth = kMaxJsonDepth) {
  return nlohmann::json::parse(text, [maxDepth](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > maxDepth)
      throw JsonTooDeep("nested deeper than " + std::to_string(maxDepth) + " levels of arrays and objects");
    return true;
  });
}

}  // namespace outpost
