/*
 * Routes the inherited look through the network: the owner's Update reads the finger, the base
 * class calls applyLook, and UpdateRotOn makes the actual turn on each receiving copy.
 */
#include "game/movement/ViewControllerOnline.h"

#include "game/player/Lookup.h"

namespace outpost {

void ViewControllerOnline::reflect(TypeBuilder<ViewControllerOnline>& b) {
  b.field("view", &ViewControllerOnline::view);
  b.op("UpdateRotOn", &ViewControllerOnline::UpdateRotOn).networked(NetPolicy::Owner);
}

bool ViewControllerOnline::mine() const { return view ? view->isMine() : ownedByThisDevice(gameObject()); }

void ViewControllerOnline::Start() {
  // A view set by the scene is kept; otherwise the one on this object is taken.
  if (!view) view = getComponent<net::NetworkView>();
  ViewController::Start();
}

void ViewControllerOnline::Update() {
  if (!active_vies || !mine()) return;
  ViewController::Update();
}

void ViewControllerOnline::applyLook(float pitch, float yaw) {
  if (view) view->rpc("UpdateRotOn", {vecToJson(Vec3{pitch, yaw, 0})});
  else ViewController::applyLook(pitch, yaw);
}

void ViewControllerOnline::UpdateRotOn(Vec3 rot) {
  // An owner's (10, 90) stays as it is, while the other copies use (0, 90).
  const Vec3 used = mine() ? rot : Vec3{0, rot.y, 0};
  b_01_q = Quat::euler(used.x, used.y, used.z);
  transform().setRotation(b_01_q);
}

void ViewControllerOnline::reset_y() {
  if (mine()) ViewController::reset_y();
}

void ViewControllerOnline::OnSerializeNetworkView(net::NetStream& stream) {
  if (stream.isWriting()) stream.send(net::Value(static_cast<int32_t>(viewSpeed)));
  else stream.receive(viewSpeed);
}

}  // namespace outpost
