#pragma once
// MoveControllerOnline: the walking of a networked player. Every device has a copy of every
// player; only the owner's copy reads touches and moves the object. It shows the result to
// the room by remote calls that reach every copy, its own included: the position each frame
// ("interes") and the walking animation's start and end ("animatedP", "animatedP_Off"). A
// blow's push-back runs on every copy, but only the owner's copy moves.
//
// On another player's copy it switches off that player's on-screen controls (the UI layer of
// its hub object), so they neither show nor take touches on this device.
#include "engine/core/Core.h"
#include "game/movement/MoveController.h"
#include "net/NetworkView.h"

namespace outpost {

class MoveControllerOnline : public MoveController, public net::StreamObserver {
  OUTPOST_COMPONENT(MoveControllerOnline, MoveController)
 public:
  Ref<net::NetworkView> view;

  // Remote calls (owner-only).
  void animatedP(bool type_weapon);
  void animatedP_Off(bool type_weapon);
  void interes(Vec3 pos_red);

  void Start() override;
  void Update() override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

  // This copy is the device's own player's (true for an object that is not networked).
  bool mine() const;

 protected:
  void walkAnimation(bool starting) override;
};

}  // namespace outpost
