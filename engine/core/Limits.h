#pragma once
// Bounds on what outside input (scene files, console lines, game code run by a scene) may ask
// of a World. Each lies far above anything a real level needs; past it the request is refused
// with one clear message instead of exhausting the stack, memory or time. docs/SCENES.md and
// docs/CONSOLE.md list them.
#include <cstddef>
#include <cstdint>

namespace outpost::limits {

// Objects alive in one World, prototypes included; also the most one scene file may create,
// counted with every template expanded before anything is copied.
constexpr size_t kMaxObjects = 500'000;
// Objects instantiated during one frame (and between two frames, by console calls).
constexpr size_t kMaxCreatedPerFrame = 10'000;
// Levels of parent and child in a scene's objects, templates expanded.
constexpr int kMaxHierarchyDepth = 128;
// Templates built on templates (by "template", or holding children made from templates).
constexpr int kMaxTemplateDepth = 64;
// Files included by included files.
constexpr int kMaxIncludeDepth = 32;

}  // namespace outpost::limits
