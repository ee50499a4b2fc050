#pragma once
// The session start of the networked level: when its object is activated (the menu's start
// button), it creates this member's share of the level over the network — two monster
// spawners, the generators when this member is the master client, his own player — and shows
// the laptop. It also lifts a networked pause when a member leaves the room.
#include "engine/core/Core.h"
#include "net/Client.h"

namespace outpost {

class GameManagerConnect : public Behaviour, public net::NetworkCallbacks {
  OUTPOST_COMPONENT(GameManagerConnect, Behaviour)
 public:
  Ref<GameObject> PlayerTemplate;
  Ref<GameObject> PL;
  Ref<GameObject> EnemyCreator, EnemyCreator2;
  Ref<GameObject> generators;
  Ref<GameObject> Laptop;

  void Awake() override;
  void OnPlayerEnteredRoom(const net::NetPlayer& player) override;
  void OnPlayerLeftRoom(const net::NetPlayer& player) override;

 private:
  // Over the network when in a room; otherwise (a level played offline) here only.
  // A room object (the master's) outlives its creator's stay in the room.
  GameObject* create(const Ref<GameObject>& templ, const char* what, bool roomObject = false);
};

}  // namespace outpost
