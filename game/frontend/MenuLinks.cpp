/*
 * Looks up one link in a small JSON file, which is read afresh on each call, so an edit counts
 * from the next press. Every failure is logged and gives an empty string, which the menu takes as
 * "open nothing".
 */
#include "game/frontend/MenuLinks.h"

#include <fstream>
#include <sstream>

#include "engine/core/Reflection.h"

namespace outpost {

std::string menuLink(const std::filesystem::path& contentRoot, const std::string& name, Log& log) {
  const std::filesystem::path file = contentRoot / "links.json";
  std::ifstream in(file);
  if (!in) {
    log.warning(file.string() + ": cannot read the menu's links");
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  // The last argument turns parse exceptions off; broken text gives a discarded value instead.
  const Json j = Json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log.error(file.string() + ": not a JSON object of links");
    return {};
  }
  auto it = j.find(name);
  if (it == j.end() || !it->is_string()) {
    log.warning(file.string() + ": no link \"" + name + "\"");
    return {};
  }
  const std::string url = it->get<std::string>();
  // Searching backwards from position 0 matches only at the start, and case counts.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
    log.error(file.string() + ": the link \"" + name + "\" is not a web address");
    return {};
  }
  return url;
}

}  // namespace outpost
