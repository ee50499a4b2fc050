#pragma once
// ViewControllerOnline: the look of a networked player. Only the owner's copy reads the look
// stick; instead of turning the object itself it sends the turn ("UpdateRotOn") to every
// copy, its own included. The owner's copy takes pitch and yaw, the others the yaw alone, so
// another player looking up or down is seen turning only about the vertical axis.
#include "engine/core/Core.h"
#include "game/movement/ViewController.h"
#include "net/NetworkView.h"

namespace outpost {

class ViewControllerOnline : public ViewController, public net::StreamObserver {
  OUTPOST_COMPONENT(ViewControllerOnline, ViewController)
 public:
  Ref<net::NetworkView> view;

  // Remote call (owner-only): rot is (pitch, yaw, 0).
  void UpdateRotOn(Vec3 rot);
  // On another player's copy nothing: the yaw the others see does not change.
  void reset_y() override;

  void Start() override;
  void Update() override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

  bool mine() const;

 protected:
  void applyLook(float pitch, float yaw) override;
};

}  // namespace outpost
