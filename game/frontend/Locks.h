#pragma once
// The lock overlays of the menu's buttons. Each acts once, when it starts, on the stored
// progress: a level lock goes when "Complite" opens its level, a weapon lock when "Kill"
// reaches its threshold, and a lock's text says how far the player is. They only show: the
// menu's own choice operations decide what responds.
#include "engine/core/Core.h"

namespace outpost {

class LockMenu : public Behaviour {
  OUTPOST_COMPONENT(LockMenu, Behaviour)
 public:
  int level = 0;  // 1 or 2
  void Start() override;
};

class DeleteLock : public Behaviour {
  OUTPOST_COMPONENT(DeleteLock, Behaviour)
 public:
  int kill = 0;
  void Start() override;
};

class Menu_All_Kill : public Behaviour {
  OUTPOST_COMPONENT(Menu_All_Kill, Behaviour)
 public:
  int kill = 0;
  void Start() override;
};

}  // namespace outpost
