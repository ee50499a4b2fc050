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
// The depth is measured by a scan of its own before the parse: nlohmann's parser callback,
// the other way to see the depth, walks the enclosing object or array again at the end of
// each member, which costs the square of a long array (a scene of 200,000 objects).
inline nlohmann::json parseJsonBounded(const std::string& text, int maxDepth = kMaxJsonDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth)
        throw JsonTooDeep("nested deeper than " + std::to_string(maxDepth) + " levels of arrays and objects");
    } else if (c == ']' || c == '}') {
      --depth;  // unbalanced text is the parser's to refuse
    }
  }
  return nlohmann::json::parse(text);
}

}  // namespace outpost
