/*
 * Answers who owns a networked object and sends its remote calls. Ownership follows from the view
 * id and the Client's current state, and the free functions extend both answers to objects with no
 * view or no Client, so game code can run unchanged on a single device.
 */
#include "net/NetworkView.h"

#include "engine/core/FieldTraits.h"
#include "net/Client.h"
#include "net/Room.h"

namespace outpost::net {

void NetworkView::reflect(TypeBuilder<NetworkView>& b) {
  b.field("observed", &NetworkView::observed);
  b.readOnly("viewID", &NetworkView::viewID);
  b.readOnly("ownerActor", &NetworkView::ownerActor);
  b.readOnly("isMine", &NetworkView::isMine);
}

Client* NetworkView::client() const { return world().system<Client>(); }

bool NetworkView::isRoomObject() const { return viewId_ > 0 && static_cast<uint32_t>(viewId_) < kViewsPerActor; }

int NetworkView::ownerActor() const {
  if (!isRoomObject()) return owner_;
  // A room object's owner is asked of the Client each time, so ownership moves with the master
  // client without any update to the view.
  Client* c = client();
  return c ? c->masterActor() : 0;
}

bool NetworkView::isMine() const {
  if (viewId_ == 0) return true;
  Client* c = client();
  return c && c->inRoom() && c->localActor() == ownerActor();
}

bool NetworkView::rpc(const std::string& op, const std::vector<Json>& args) {
  Client* c = client();
  if (!c) {
    world().log().warning("network: no network client on this device for '" + op + "'");
    return false;
  }
  return c->rpc(*this, op, args);
}

void NetworkView::Awake() {}

void NetworkView::OnDestroy() {
  if (viewId_ == 0) return;
  if (Client* c = client()) c->viewDestroyed(*this);
}

bool rpcOrLocal(GameObject& o, const std::string& op, const std::vector<Json>& args) {
  auto* v = o.getComponent<NetworkView>();
  // Without a view or a Client, the first component with a non-local operation of this name and
  // argument count runs it, and the search ends there: a second component offering the same one is
  // not called.
  if (v && o.world().system<Client>()) return v->rpc(op, args);
  for (auto& c : o.components()) {
    const OpInfo* info = c->typeInfo().findOp(op, args.size());
    if (info && info->network != NetPolicy::Local) {
      Component* target = c.get();
      o.world().guarded(target, op.c_str(), [&] { info->call(*target, args); });
      return true;
    }
  }
  o.world().log().warning("network: no component of '" + o.name() + "' takes the remote call '" + op + "'");
  return false;
}

bool decidesHere(const GameObject& o) {
  auto* v = o.getComponentInParent<NetworkView>();
  return !v || v->isMine();
}

void registerNetTypes(TypeRegistry& r) { r.add<NetworkView>(); }

}  // namespace outpost::net
