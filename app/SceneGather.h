#pragma once
// Turns the World's drawable components into the renderer's plain frame description.
#include "app/RenderScene.h"

namespace outpost {
class World;
}

namespace outpost::app {

// Cameras, meshes, lights, particle bursts and 3D texts of the World now.
void gatherWorld(World& world, RenderScene& out);
// Shadows and resolution scale of the World's quality level.
RenderSettings renderSettingsFor(World& world);
// The colour an element is drawn in: held buttons darken, non-interactable ones fade.
Color uiTint(Color c, bool pressed, bool interactable);
// The UI draw list of the World now, appended to out.ui.
void gatherUi(World& world, RenderScene& out);

}  // namespace outpost::app
