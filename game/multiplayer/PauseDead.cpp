/*
 * Each frame the owner's Update first recounts the fallen, then tests for a restart, and then runs
 * its own countdown, which ends in rescue. rescue runs on each copy and undoes the down state on
 * the hub, the walk, the look and the animation. Health and the weapon in hand live on the hub, so
 * both the count and the choice of animation read them there.
 */
#include "game/multiplayer/PauseDead.h"

#include <string>

#include "engine/present/Animator.h"
#include "game/movement/MoveController.h"
#include "game/movement/ViewController.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

void PauseDead::reflect(TypeBuilder<PauseDead>& b) {
  b.field("view", &PauseDead::view)
      .field("text", &PauseDead::text)
      .field("UIControl", &PauseDead::UIControl)
      .field("Player", &PauseDead::Player)
      .field("timer", &PauseDead::timer)
      .field("count_die", &PauseDead::count_die)
      .field("Players", &PauseDead::Players)
      .field("test", &PauseDead::test);
  b.op("search_players", &PauseDead::search_players);
  b.op("rescue", &PauseDead::rescue).networked(NetPolicy::Owner);
}

void PauseDead::search_players() {
  count_die = 0;
  Players.clear();
  for (GameObject* p : world().findGameObjectsWithTag("Player")) {
    // A player without a hub is still listed but cannot count as down, so he holds off the
    // restart.
    Players.push_back(p);
    GameObject* ui = findChildSegment(*p, "UI");
    auto* hub = ui ? ui->getComponent<::outpost::UIControl>() : nullptr;
    if (hub && hub->heath < 0) ++count_die;  // exactly 0 is not down
  }
}

void PauseDead::Update() {
  // The countdown runs on the downed player's own device.
  if (view ? !view->isMine() : !ownedByThisDevice(gameObject())) return;
  auto& hub = componentOn<::outpost::UIControl>(UIControl, "UIControl");
  search_players();
  // Everybody down: the room starts the level again, whatever the countdowns show.
  if (!Players.empty() && count_die == static_cast<int>(Players.size())) hub.ReloadGameAll();
  if (timer < 0) return;
  timer -= world().deltaTime();
  if (text) text->text = std::to_string(static_cast<int>(timer));
  // From 20 the countdown takes about 19 seconds; at 1.5 the text reads 1, as the fraction is cut
  // off.
  if (timer <= 1) {
    if (view) view->rpc("rescue", {});
    else rescue();
  }
}

void PauseDead::rescue() {
  // Refilled here because the object is switched off below and its next activation must start from
  // the full time.
  timer = kDownFor;
  auto& hub = componentOn<::outpost::UIControl>(UIControl, "UIControl");
  hub.heath = 100;
  auto& walk = componentOn<MoveController>(Player, "Player");
  walk.addforce = true;
  hub.ready_ok = true;
  hub.PainSound();
  componentOn<Animator>(Player, "Player").Play(hub.pistolet ? "Pistol_pain" : "Avtomat_pain");
  if (hub.Pulse) hub.Pulse->setActive(true);
  if (hub.Aim) hub.Aim->setActive(true);
  if (hub.btn_D) hub.btn_D->setActive(false);
  auto& look = componentOn<ViewController>(hub.player, "the hub's player");
  look.mouser_Y = true;
  look.ready_num = true;
  look.setEnabled(true);
  componentOn<MoveController>(hub.player, "the hub's player").active_walk = true;
  gameObject().setActive(false);
}

void PauseDead::OnSerializeNetworkView(net::NetStream& stream) {
  // The countdown is not streamed; other copies learn its end from rescue.
  if (stream.isWriting()) stream.send(net::Value(test));
  else stream.receive(test);
}

}  // namespace outpost
