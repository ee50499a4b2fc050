/*
 * Start launches one endless coroutine that plays a step and then sleeps, or polls each frame
 * while no step is due.
 */
#include "game/movement/shagi.h"

#include "engine/physics/CharacterController.h"
#include "engine/present/AudioSource.h"

namespace outpost {

void shagi::reflect(TypeBuilder<shagi>& b) {
  b.field("controller", &shagi::controller)
      .field("Shagi", &shagi::Shagi)
      .field("MostWater", &shagi::MostWater)
      .field("Speed", &shagi::Speed)
      .field("fonMusic", &shagi::fonMusic)
      .field("derevo", &shagi::derevo);
}

void shagi::Start() { startCoroutine(steps()); }

Coroutine shagi::steps() {
  while (true) {
    // Chosen anew on each pass, so a change of derevo takes effect from the next step.
    const List<AudioClipRef>& set = derevo ? MostWater : Shagi;
    // A scene that gives no step sounds for the ground he is on walks silently.
    if (!set.empty() && controller->isGrounded() && controller->velocity().magnitude() > kStepAbove) {
      const int last = static_cast<int>(set.size()) - 1;
      fonMusic->clip = set[world().random().range(0, last)];
      fonMusic->PlayOneShot(fonMusic->clip);
      co_await WaitForSeconds{Speed};
    } else {
      // Without this wait the loop would spin forever inside a single frame.
      co_await WaitForFrame{};
    }
  }
}

}  // namespace outpost
