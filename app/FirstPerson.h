#pragma once
// The first-person view model: what hangs below a camera object (the weapon in hand, its
// muzzle flash). The renderer draws it in a depth range of its own in front of everything
// else, so it never pokes into a wall it touches; the UI is drawn over it. Layout code and
// tests read where it shows on screen.
#include <optional>

#include "app/RenderScene.h"

namespace outpost {
class GameObject;
class World;
}  // namespace outpost

namespace outpost::app {

// The object, or one of its ancestors, carries a Camera.
bool isFirstPerson(const GameObject& o);

// The screen rectangle (pixels, origin bottom-left) that the active first-person meshes cover
// now, as their cameras see them, clipped to the screen; empty when none shows.
std::optional<UiRect> firstPersonScreenRect(World& world);

// The part of the depth buffer kept for the view model: it is drawn in [0, kFirstPersonDepth],
// everything else in [kFirstPersonDepth, 1].
inline constexpr float kFirstPersonDepth = 0.02f;

}  // namespace outpost::app
