#pragma once
// EnemuCreate: a single-player monster spawner. At random intervals it sends a wave that
// tops its living monsters up to the cap and then raises the cap by one or two, so the
// pressure grows through the level. The hard limit is tested once, before a wave: a wave
// then fills up to the cap even when the cap lies above it. The living count is a field of
// the hub, raised here and lowered by each monster's health at its death.
#include "engine/core/Core.h"

namespace outpost {

class EnemuCreate : public Behaviour {
  OUTPOST_COMPONENT(EnemuCreate, Behaviour)
 public:
  Ref<GameObject> Monster;  // the monster template
  Ref<GameObject> UI;       // the hub's object
  bool first = false;       // counts in the hub's CountMonsters_2 and marks its monsters
  float create = 0;
  float random = 0;
  int max_time = 40;
  int heath_monster = 100;
  int limit_monsters = 5;
  int All_monster_limit = 100;
  Ref<GameObject> track;  // the monster created last

  void Update() override;

 private:
  void createOne();
};

}  // namespace outpost
