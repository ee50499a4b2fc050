/*
 * Awake builds this member's part of the level in a fixed order: both spawners, the generators if
 * it is in charge, then the player, and last the laptop. Each object goes through create, which
 * picks a networked or a local copy, so the same Awake serves a room and an offline level. The
 * room callbacks work afterwards, on whatever players exist then.
 */
#include "game/multiplayer/GameManagerConnect.h"

#include "engine/core/FieldTraits.h"

namespace outpost {

void GameManagerConnect::reflect(TypeBuilder<GameManagerConnect>& b) {
  b.field("PlayerTemplate", &GameManagerConnect::PlayerTemplate)
      .field("PL", &GameManagerConnect::PL)
      .field("EnemyCreator", &GameManagerConnect::EnemyCreator)
      .field("EnemyCreator2", &GameManagerConnect::EnemyCreator2)
      .field("generators", &GameManagerConnect::generators)
      .field("Laptop", &GameManagerConnect::Laptop);
}

GameObject* GameManagerConnect::create(const Ref<GameObject>& templ, const char* what, bool roomObject) {
  GameObject* t = templ.get();
  if (!t) throw MissingReference(std::string(what) + " is empty");
  // At the template's own position, with no rotation, in network group 0.
  Vec3 at = t->transform().localPosition();
  auto* c = world().system<net::Client>();
  if (c && c->inRoom()) {
    // The network call goes by name: a prototype gives its template name, an object of the scene
    // its own.
    const std::string& name = t->isPrototype() ? t->templateName() : t->name();
    return roomObject ? c->instantiateRoomObject(name, at, Quat{}, 0) : c->instantiate(name, at, Quat{}, 0);
  }
  return world().instantiate(*t, at, Quat{});
}

void GameManagerConnect::Awake() {
  create(EnemyCreator, "EnemyCreator");
  create(EnemyCreator2, "EnemyCreator2");
  auto* c = world().system<net::Client>();
  // Without a client or a room this device counts as master, so an offline level gets its
  // generators too.
  bool master = !c || !c->inRoom() || c->isMasterClient();
  if (master)
    // The room's generators: they stay, and pass to the next master client, when this one leaves.
    if (GameObject* g = create(generators, "generators", true)) g->setName("gerador2");
  if (GameObject* p = create(PlayerTemplate, "PlayerTemplate")) {
    PL = p;
    p->setName(c && c->playerName() == "Admin" ? "Admin" : "Friends");
  }
  Laptop->setActive(true);
}

void GameManagerConnect::OnPlayerEnteredRoom(const net::NetPlayer& player) {
  world().log().info("Connected " + player.name);
}

void GameManagerConnect::OnPlayerLeftRoom(const net::NetPlayer&) {
  // A pause held by the departed player ends for everyone.
  world().setTimeScale(1);
  for (GameObject* p : world().findGameObjectsWithTag("Player")) {
    GameObject* ui = nullptr;
    for (GameObject* child : p->children())
      if (child->name() == "UI") ui = child;
    if (!ui) continue;
    // The hub is looked up by type name and asked for the operation first, so a hub without it is
    // skipped.
    Component* hub = ui->getComponent("UIControl");
    if (hub && hub->typeInfo().hasOp("ContinueGameOnline2")) world().invoke(*ui, "UIControl.ContinueGameOnline2", {});
  }
}

}  // namespace outpost
