// The hub's pause, restart and the player's death state (single-player).
#include "engine/present/Animator.h"
#include "game/movement/MoveController.h"
#include "game/movement/ViewController.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

// Pause is the time scale at 0: every timer of the game counts frame time, so all of them
// stand still without each knowing about pause.
void UIControl::PauseGame() {
  Pause->setActive(true);
  if (online) {
    // Every device freezes until the pausing player continues.
    sendOnline("PauseGameOnline", {player->name()});
    world().setTimeScale(0);
    return;
  }
  componentOn<MoveController>(player, "player").MoveStopNow();
  componentOn<ViewController>(player, "player").stop_view();
  world().setTimeScale(0);
}

void UIControl::ContinueGame() {
  if (online && ownedHere() && player && NamePause == player->name()) {
    sendOnline("ContinueGameOnline", {});
    return;
  }
  Pause->setActive(false);
  world().setTimeScale(1);
}

void UIControl::ReloadGame() {
  if (online) {
    ContinueGame();
    leaveToMenu();
    return;
  }
  world().setTimeScale(1);
  world().loadScene(0);
}

// The time scale is left alone: called while paused, the new scene starts frozen.
void UIControl::ReGame() { world().loadScene(0); }

void UIControl::DeathState() {
  Pulse->setActive(false);
  Aim->setActive(false);
  btn_ready->setActive(false);
  play_animation = true;
  ready_ok = false;
  playPlayerState("DIE");
  auto& walk = componentOn<MoveController>(player, "player");
  walk.active_walk = false;
  btn_F->setActive(false);
  btn_R->setActive(false);
  btn_D->setActive(true);
  btnDie->setActive(true);
  auto& look = componentOn<ViewController>(player, "player");
  look.reset_y();
  look.mouser_Y = false;
  look.ready_num = false;
  look.setEnabled(false);
  walk.stop_run();
  world().log().info("DIE");
}

}  // namespace outpost
