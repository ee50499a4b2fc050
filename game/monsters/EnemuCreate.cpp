/*
 * Spawns monsters in timed waves and keeps their number in a counter on the hub. Update waits
 * until create passes random, fills the counter up to the cap through createOne, then raises the
 * cap and draws the next wait.
 */
#include "game/monsters/EnemuCreate.h"

#include <cstdio>

#include "game/player/HeathController.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

void EnemuCreate::reflect(TypeBuilder<EnemuCreate>& b) {
  b.field("Monster", &EnemuCreate::Monster)
      .field("UI", &EnemuCreate::UI)
      .field("first", &EnemuCreate::first)
      .field("create", &EnemuCreate::create)
      .field("random", &EnemuCreate::random)
      .field("max_time", &EnemuCreate::max_time)
      .field("heath_monster", &EnemuCreate::heath_monster)
      .field("limit_monsters", &EnemuCreate::limit_monsters)
      .field("All_monster_limit", &EnemuCreate::All_monster_limit)
      .field("track", &EnemuCreate::track);
}

void EnemuCreate::Update() {
  create += world().deltaTime();
  // Both fields start at 0 unless the scene sets them, so the first wave comes as soon as any time
  // has passed.
  if (create <= random) return;

  auto& hub = componentOn<UIControl>(UI, "UI");
  // A reference, so each change below lands in the hub's own counter.
  int& count = first ? hub.CountMonsters_2 : hub.CountMonsters;
  // The hard limit is tested once; the wave then fills up to the cap.
  if (count < All_monster_limit) {
    // With 3 alive and a cap of 5, two are made. With 99 alive, a hard limit of 100 and a cap of
    // 104, five are made.
    while (count < limit_monsters) {
      count += 1;
      try {
        createOne();
      } catch (const LimitReached&) {
        // Nothing was copied: the count keeps only the monsters that exist, and the wave
        // goes on next frame (its timer is left running).
        count -= 1;
        throw;
      }
    }
    limit_monsters = mathf::addSaturated(limit_monsters, world().random().range(1, 2));
  }
  random = static_cast<float>(world().random().range(10, mathf::addSaturated(max_time, 59)));
  create = 0;
}

void EnemuCreate::createOne() {
  World& w = world();
  const int k = w.random().range(5, 19);
  // Placed 5 or more units from the spawner along the world's negative Z, whichever way the
  // spawner faces.
  const Vec3 at = transform().position() + Vec3{0, 0, -static_cast<float>(k)};
  GameObject* copy = w.instantiate(*Monster, at, Quat::identity());
  track = copy;

  char name[40];
  // Seven significant digits print even 9999999 without an exponent, and the result fits the
  // buffer easily.
  std::snprintf(name, sizeof name, "Monster_%.7g", static_cast<double>(w.random().range(1.0f, 9999999.0f)));
  copy->setName(name);

  auto& health = componentOn<HeathController>(copy, "the new monster");
  if (first) health.firts = true;
  health.health = static_cast<float>(w.random().range(20, mathf::addSaturated(heath_monster, 99)));
}

}  // namespace outpost
