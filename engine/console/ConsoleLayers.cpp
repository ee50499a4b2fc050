/*
 * Bridges console commands to the engine systems: it looks up the system in the World on each call
 * and reports the outcome as a return value plus an error text. A World that lacks the system gets
 * a refusal, so a partly equipped World can still answer. The history functions at the end pick
 * their source by the component's dynamic type and consume what they return, so a second read
 * yields only what was added since.
 */
#include "engine/console/ConsoleLayers.h"

#include "engine/input/Input.h"
#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UISystem.h"

namespace outpost::layers {

bool loadScene(World& w, const std::string& target, std::string& scene, std::string& error) {
  auto* loader = w.system<SceneLoader>();
  if (!loader) {
    error = "this World has no scene loader";
    return false;
  }
  SceneResult r = loader->load(target);
  if (!r.ok) {
    // The fallback keeps a failure from passing without a text: for target Menu it reads cannot
    // load 'Menu'.
    error = r.error.empty() ? "cannot load '" + target + "'" : r.error;
    return false;
  }
  scene = r.scene;
  return true;
}

bool touch(World& w, int finger, const std::string& phase, Vec2 position, std::string& error) {
  auto* input = w.system<InputSystem>();
  if (!input) {
    error = "this World has no input system";
    return false;
  }
  TouchPhase p;
  // Parsed before setFinger, so a misspelled phase leaves the finger state unchanged.
  if (!parseTouchPhase(phase, p)) {
    error = "unknown touch phase '" + phase + "' (Began, Moved, Stationary, Ended or Canceled)";
    return false;
  }
  input->setFinger(finger, p, position);
  return true;
}

bool axis(World& w, const std::string& name, float value, std::string& error) {
  auto* input = w.system<InputSystem>();
  if (!input) {
    error = "this World has no input system";
    return false;
  }
  input->setAxis(name, value);
  return true;
}

std::string pointer(World& w, const std::string& action, GameObject& target) {
  auto* ui = w.system<UISystem>();
  if (!ui) return "this World has no UI system";
  if (action == "press") return ui->press(target);
  if (action == "release") return ui->release(target);
  // Any other action word ends up here as a click.
  return ui->click(target);
}

std::vector<std::string> takeNewPlayed(Component& c) {
  if (auto* a = dynamic_cast<Animator*>(&c)) return a->history().takeUnread();
  if (auto* a = dynamic_cast<Animation*>(&c)) return a->history().takeUnread();
  return {};
}

Json currentClip(Component& c) {
  auto* a = dynamic_cast<Animation*>(&c);
  if (!a || a->currentClip().empty()) return Json();
  return a->currentClip();
}

std::vector<std::string> takeNewOneShots(Component& c) {
  std::vector<std::string> out;
  if (auto* a = dynamic_cast<AudioSource*>(&c))
    for (auto& shot : a->oneShotHistory().takeUnread()) out.push_back(shot.clip);
  return out;
}

}  // namespace outpost::layers
