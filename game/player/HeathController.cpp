#include "game/player/HeathController.h"

#include <cstdio>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "game/monsters/Monster.h"
#include "game/monsters/MonsterOnline.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {

// The box's name carries a real number as a float prints: at most seven significant digits,
// no exponent below 10^7, no trailing zeros ("Ammo_4521337", "Ammo_812.5").
std::string boxName(float n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Ammo_%.7g", static_cast<double>(n));
  return buf;
}

}  // namespace

void HeathController::reflect(TypeBuilder<HeathController>& b) {
  b.field("health", &HeathController::health)
      .field("MonsterModel", &HeathController::MonsterModel)
      .field("AmmoBox", &HeathController::AmmoBox)
      .field("Heliecopter", &HeathController::Heliecopter)
      .field("UIControl", &HeathController::UIControl)
      .field("boss", &HeathController::boss)
      .field("firts", &HeathController::firts)
      .field("online", &HeathController::online)
      .field("DIE", &HeathController::DIE)
      .field("update_f", &HeathController::update_f);
  b.op("ApplyDamage", &HeathController::ApplyDamage);
  b.op("ApplyDamageOnline", &HeathController::ApplyDamageOnline).networked(NetPolicy::AnyMember);
  b.op("Die_now", &HeathController::Die_now).op("update_UI", &HeathController::update_UI);
}

void HeathController::ApplyDamage(float damage) {
  if (online) {
    // One message: every device, this one included, lowers the health once.
    net::rpcOrLocal(gameObject(), "ApplyDamageOnline", {damage});
    return;
  }

  health -= damage;
  if (health > 0 || DIE) return;
  DIE = true;  // first: whatever below fails, this death is never handled twice

  World& w = world();
  GameObject& self = gameObject();

  // A scene without the hub still lets its monsters die; only the level's counters are lost.
  if (GameObject* ui = w.find("UI"); ui && ui->getComponent<outpost::UIControl>()) {
    countKill(*ui->getComponent<outpost::UIControl>());
  } else {
    w.log().warning("HeathController on " + self.path() + ": no hub named UI to count the kill");
  }
  w.prefs().increment("Kill", 1);  // in the store itself: another instance may count too

  auto* body = self.getComponent<Rigidbody>();
  if (!body) body = self.addComponent<Rigidbody>();
  body->useGravity = true;

  if (auto* brain = self.getComponent<Monster>()) self.removeComponent(brain);
  if (auto* agent = self.getComponent<NavMeshAgent>()) self.removeComponent(agent);

  // The removal is booked before the cosmetic steps, so that a scene that left the model or
  // the box empty still loses its dead monster.
  w.destroy(&self, kRemoveAfter);

  componentOn<Animator>(MonsterModel, "MonsterModel").Play("Die");
  if (boss) componentOn<Animation>(Heliecopter, "Heliecopter").Play("scene");
  dropAmmoBox();
}

void HeathController::countKill(outpost::UIControl& hub) {
  hub.CountKill = mathf::addSaturated(hub.CountKill, 1);
  if (firts)
    hub.CountMonsters_2 = mathf::addSaturated(hub.CountMonsters_2, -1);
  else
    hub.CountMonsters = mathf::addSaturated(hub.CountMonsters, -1);
}

void HeathController::dropAmmoBox() {
  World& w = world();
  GameObject* box = w.instantiate(*AmmoBox, transform().position(), Quat::identity());
  box->setName(boxName(w.random().range(1.0f, 9999999.0f)));
}

// Every device runs this once per hit (the shooter's device alone passes a hit on). The death
// is declared once for the room, by the device that owns the monster: its copy carries the
// health the spawner drew, and a declaration from each device would run every death n times.
void HeathController::ApplyDamageOnline(float damage) {
  health -= damage;
  if (health > 0 || DIE) return;
  GameObject& self = gameObject();
  if (auto* brain = self.getComponent<MonsterOnline>()) {
    if (net::decidesHere(self)) brain->DIE_OK();
    return;  // every device handles the death when the declaration comes (Die_now)
  }
  // A networked body without a brain has nobody to declare its death: each device ends it.
  handleDeath();
}

void HeathController::Die_now() { handleDeath(); }

void HeathController::handleDeath() {
  World& w = world();
  GameObject& self = gameObject();
  if (!self.getComponent<Rigidbody>()) self.addComponent<Rigidbody>()->useGravity = true;
  if (DIE) {
    // A death handled already: only what it left undone.
    if (auto* agent = self.getComponent<NavMeshAgent>()) {
      self.removeComponent(agent);
      componentOn<Animator>(MonsterModel, "MonsterModel").Play("Die");
    }
    return;
  }
  DIE = true;
  // The kill counts for this device's own player; before the first refresh found his hub,
  // the refresh runs now.
  if (!UIControl) update_UI();
  if (auto* hub = UIControl ? UIControl->getComponent<outpost::UIControl>() : nullptr) countKill(*hub);
  w.prefs().increment("Kill", 1);
  if (auto* agent = self.getComponent<NavMeshAgent>()) self.removeComponent(agent);
  w.destroy(&self, kRemoveAfter);
  componentOn<Animator>(MonsterModel, "MonsterModel").Play("Die");
  if (boss) componentOn<Animation>(Heliecopter, "Heliecopter").Play("scene");
  // Every device drops its own box under its own name.
  dropAmmoBox();
}

void HeathController::Update() {
  if (!online) return;
  update_f -= world().deltaTime();
  if (update_f < 0) {
    update_UI();
    update_f = 3;
  }
}

void HeathController::update_UI() {
  for (GameObject* p : world().findGameObjectsWithTag("Player")) {
    Transform* ui = p->transform().find("UI");
    if (!ui) continue;
    auto* hub = ui->gameObject().getComponent<outpost::UIControl>();
    if (hub && hub->MyPlayer) UIControl = &ui->gameObject();
  }
}

}  // namespace outpost

namespace outpost {

void HeathController::OnSerializeNetworkView(net::NetStream& stream) { stream.sync(online); }

}  // namespace outpost
