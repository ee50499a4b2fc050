#pragma once
// The addresses the menu's link buttons open, from "links.json" at the content root (the
// folder that holds the scenes and the quality levels), so that they can be changed without
// touching the program:
//   {"social": "https://...", "store": "https://..."}
// A missing or broken file, or a link that is not a web address, is logged and opens nothing.
#include <filesystem>
#include <string>

#include "engine/core/Log.h"

namespace outpost {

// The link `name` ("social", "store") read from `contentRoot`/links.json; empty when none.
std::string menuLink(const std::filesystem::path& contentRoot, const std::string& name, Log& log);

}  // namespace outpost
