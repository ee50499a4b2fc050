#pragma once
// PauseDead: the down state of a networked player, on his "down" object (the hub's
// DeadPause). A monster's last blow activates the object; on the downed player's own device
// a countdown of 20 s then runs, and at 1 s or less the owner sends "rescue" to every copy,
// which stands the player up with full health and deactivates the object again. When every
// player of the level is down at once the owner restarts the level for the whole room.
#include "engine/core/Core.h"
#include "engine/ui/Graphic.h"
#include "net/NetworkView.h"

namespace outpost {

class PauseDead : public Behaviour, public net::StreamObserver {
  OUTPOST_COMPONENT(PauseDead, Behaviour)
 public:
  static constexpr float kDownFor = 20;

  Ref<net::NetworkView> view;
  Ref<Text> text;
  Ref<GameObject> UIControl;
  Ref<GameObject> Player;
  float timer = kDownFor;
  int count_die = 0;
  List<Ref<GameObject>> Players;
  bool test = false;

  // Counts the players of the level whose hub's health is below 0.
  void search_players();
  // Remote call (owner-only): the player gets up on every device.
  void rescue();

  void Update() override;
  void OnSerializeNetworkView(net::NetStream& stream) override;
};

}  // namespace outpost
