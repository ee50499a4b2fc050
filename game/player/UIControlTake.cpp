// The take button, the squad-order button and the revive: they act on pickups, generators and
// squad mates, which are not in the game yet. Until they are, a press is logged and changes
// nothing, so a scene that binds the buttons already loads and runs.
#include "game/player/UIControl.h"

namespace outpost {

void UIControl::take() { world().log().warning("UIControl.take: pickups and generators are not available yet"); }

void UIControl::Cancel() { world().log().warning("UIControl.Cancel: generators are not available yet"); }

void UIControl::AIComand() { world().log().warning("UIControl.AIComand: the squad is not available yet"); }

}  // namespace outpost
