#pragma once
// What the hub asks of the squad: waking a revived mate's brain `AIMain` and telling the
// formation follower `AIPos` to follow or hold. A scene without them gets a warning and the
// rest of the press still happens.
#include "engine/core/Core.h"

namespace outpost {

// Enables the `AIMain` on `mate` and calls its WakeUP().
void wakeSquadMate(GameObject& mate);
// Writes `active` of the `AIPos` on the object "AIP".
void setSquadFollows(World& w, bool follow);

}  // namespace outpost
