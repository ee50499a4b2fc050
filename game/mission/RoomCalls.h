#pragma once
// What the networked mission's behaviours share: a remote call to every room member (run
// here at once, as every remote call is), which on a device with no network runs here only;
// and the hubs of the level's players.
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace outpost {

class UIControl;

// Runs `op` of `c` on this object here and, when the object is networked and this device is
// in a room, on every other member's copy. Refused calls are logged by the network client.
void callRoom(Component& c, const std::string& op, const std::vector<Json>& args);

// The hub on the child "UI" of a player object; nullptr when it has none.
UIControl* playerHub(GameObject& player);
// The hubs of every object tagged "Player".
std::vector<UIControl*> playerHubs(World& w);
// This device's own player's hub (the copy whose player is the local one), else the first
// player's; nullptr when there is no player.
UIControl* localPlayerHub(World& w);

}  // namespace outpost
