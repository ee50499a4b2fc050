#pragma once
// The language of the inventory and the journal: the preference "language" picks the folder
// of the resource store that their templates are loaded from.
#include <string>

#include "engine/math/Math.h"

namespace outpost {

class World;
class GameObject;
class Transform;

// "_ru", "_en", "_de", "_pl", "_uk" for the preference values 0 to 4. Any other value keeps
// `previous` when it is one of those five; otherwise (the "ru" a behaviour starts with, which
// names no folder) it gives "_ru", the language the preference reads when it is missing.
std::string languageSuffix(World& w, const std::string& previous);

// An instance of the template at resource path `path`, parented to `parent` with an identity
// local pose and named `name`, its UI layout settled under its new parent. nullptr (the
// resource store has logged why) when the template cannot be loaded.
GameObject* instantiateResource(World& w, const std::string& path, Transform& parent, const std::string& name);

// The world position of a transform with every UI rectangle above it laid out, so that a
// position read before the first drawn frame (headless, or right after a load) is the one
// the screen shows.
Vec3 laidOutPosition(Transform& t);

}  // namespace outpost
