/*
 * Finds player hubs and routes calls for the networked level. Each hub lookup goes through
 * playerHub, so a tagged player without a UI child or a hub is passed over.
 */
#include "game/mission/RoomCalls.h"

#include "game/player/UIControl.h"
#include "net/Client.h"
#include "net/NetworkView.h"

namespace outpost {

void callRoom(Component& c, const std::string& op, const std::vector<Json>& args) {
  auto* view = c.gameObject().getComponent<net::NetworkView>();
  if (view && c.world().system<net::Client>()) {
    view->rpc(op, args);
    // Returning here keeps the op from running a second time through the local invoke below.
    return;
  }
  c.world().invoke(c.gameObject(), c.typeInfo().name + "." + op, args);
}

UIControl* playerHub(GameObject& player) {
  Transform* ui = player.transform().find("UI");
  return ui ? ui->gameObject().getComponent<UIControl>() : nullptr;
}

std::vector<UIControl*> playerHubs(World& w) {
  std::vector<UIControl*> out;
  for (GameObject* p : w.findGameObjectsWithTag("Player"))
    if (UIControl* h = playerHub(*p)) out.push_back(h);
  return out;
}

UIControl* localPlayerHub(World& w) {
  UIControl* first = nullptr;
  for (GameObject* p : w.findGameObjectsWithTag("Player")) {
    UIControl* h = playerHub(*p);
    if (!h) continue;
    // Kept as the fallback while the search goes on for a copy owned here.
    if (!first) first = h;
    auto* view = p->getComponent<net::NetworkView>();
    if (h->MyPlayer || (view && view->isNetworked() && view->isMine())) return h;
  }
  return first;
}

}  // namespace outpost
