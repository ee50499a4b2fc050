/*
 * Repeats the search by tag until both the player and his hub are set, then runs the inherited
 * distance check.
 */
#include "game/player/AddAmmoOnline.h"

#include "game/player/UIControl.h"

namespace outpost {

void AddAmmoOnline::reflect(TypeBuilder<AddAmmoOnline>&) {}

void AddAmmoOnline::findLocalPlayer() {
  for (GameObject* p : world().findGameObjectsWithTag("Player")) {
    GameObject* ui = findChildSegment(*p, "UI");
    auto* hub = ui ? ui->getComponent<::outpost::UIControl>() : nullptr;
    if (hub && hub->MyPlayer) {
      Player = p;
      UIControl = ui;
    }
  }
}

void AddAmmoOnline::Start() { findLocalPlayer(); }

void AddAmmoOnline::Update() {
  if (!Player || !UIControl) findLocalPlayer();
  // Tested again because the search may find nobody, and offer() uses Player without a check.
  if (!Player || !UIControl) return;
  offer();
}

}  // namespace outpost
