/*
 * Runs the inherited walking on the copy this device owns and passes the outcome on. Position and
 * walking animation travel as remote calls, while moveSpeed travels apart from them in the
 * serialized stream. Ownership is asked of the view when there is one, so Start fetches it before
 * the first test.
 */
#include "game/movement/MoveControllerOnline.h"

#include "engine/present/Animator.h"
#include "engine/ui/Canvas.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

void MoveControllerOnline::reflect(TypeBuilder<MoveControllerOnline>& b) {
  b.field("view", &MoveControllerOnline::view);
  b.op("animatedP", &MoveControllerOnline::animatedP).networked(NetPolicy::Owner);
  b.op("animatedP_Off", &MoveControllerOnline::animatedP_Off).networked(NetPolicy::Owner);
  b.op("interes", &MoveControllerOnline::interes).networked(NetPolicy::Owner);
}

bool MoveControllerOnline::mine() const { return view ? view->isMine() : ownedByThisDevice(gameObject()); }

void MoveControllerOnline::Start() {
  if (!view) view = getComponent<net::NetworkView>();
  if (!mine() && UIControl) {
    // The other player's controls: not drawn, not scaled, not touched on this device.
    if (auto* c = UIControl->getComponent<Canvas>()) c->setEnabled(false);
    if (auto* c = UIControl->getComponent<CanvasScaler>()) c->setEnabled(false);
    if (auto* c = UIControl->getComponent<CanvasRaycaster>()) c->setEnabled(false);
  }
  MoveController::Start();
}

void MoveControllerOnline::Update() {
  // Stands before the return so that a fallen player's copy still takes its push.
  if (addforce) pushBack();
  // A fallen player (active_walk clear) is neither moved nor pulled down, and sends nothing.
  if (!active_walk || !mine()) return;
  walk();
  // Sent after walk() so that the position already holds this frame's move.
  if (view) view->rpc("interes", {vecToJson(transform().localPosition())});
}

void MoveControllerOnline::walkAnimation(bool starting) {
  // Read on the calling copy and sent along, so receivers choose the clip by this value instead of
  // asking their own hub.
  const bool pistol = hub().pistolet;
  if (view) view->rpc(starting ? "animatedP" : "animatedP_Off", {pistol});
  else MoveController::walkAnimation(starting);
}

namespace {
void playOn(Component& c, const char* state) {
  if (auto* a = c.getComponent<Animator>()) a->Play(state);
}
}  // namespace

void MoveControllerOnline::animatedP(bool type_weapon) { playOn(*this, type_weapon ? "Pistol_run_on" : "Avtomat_run_on"); }

void MoveControllerOnline::animatedP_Off(bool type_weapon) {
  playOn(*this, type_weapon ? "Pistol_run_off" : "Avtomat_run_off");
}

void MoveControllerOnline::interes(Vec3 pos_red) {
  // A factor of 1 lands on the target at once: from (0, 0, 0) to (2, 0, 4) the copy jumps, with no
  // smoothing.
  transform().setLocalPosition(Vec3::lerp(transform().localPosition(), pos_red, 1));
}

void MoveControllerOnline::OnSerializeNetworkView(net::NetStream& stream) {
  // Both branches must handle the same values in the same order, here one integer.
  if (stream.isWriting()) stream.send(net::Value(static_cast<int32_t>(moveSpeed)));
  else stream.receive(moveSpeed);
}

}  // namespace outpost
