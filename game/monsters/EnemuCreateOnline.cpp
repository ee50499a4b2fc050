#include "game/monsters/EnemuCreateOnline.h"

#include "engine/core/FieldTraits.h"
#include "game/player/HeathController.h"
#include "game/player/Lookup.h"
#include "net/Client.h"

namespace outpost {

void EnemuCreateOnline::reflect(TypeBuilder<EnemuCreateOnline>& b) {
  b.field("Monster", &EnemuCreateOnline::Monster)
      .field("UI", &EnemuCreateOnline::UI)
      .field("first", &EnemuCreateOnline::first)
      .field("create", &EnemuCreateOnline::create)
      .field("random", &EnemuCreateOnline::random)
      .field("max_time", &EnemuCreateOnline::max_time)
      .field("heath_monster", &EnemuCreateOnline::heath_monster)
      .field("limit_monsters", &EnemuCreateOnline::limit_monsters)
      .field("All_monster_limit", &EnemuCreateOnline::All_monster_limit)
      .field("track", &EnemuCreateOnline::track);
  b.op("CreateMonster", &EnemuCreateOnline::CreateMonster).networked(NetPolicy::Master);
}

void EnemuCreateOnline::Update() {
  World& w = world();
  auto* client = w.system<net::Client>();
  if (!client || !client->isMasterClient()) return;

  create += w.deltaTime();
  if (create <= random) return;
  // At the limit the timer is not reset: the test repeats each frame until it passes.
  if (static_cast<int>(w.findGameObjectsWithTag("monster").size()) >= All_monster_limit) return;
  net::rpcOrLocal(gameObject(), "CreateMonster", {w.random().range(kMinHealth, kMaxHealth)});
  random = static_cast<float>(w.random().range(10, mathf::addSaturated(max_time, 59)));
  create = 0;
}

void EnemuCreateOnline::CreateMonster(int hp) {
  World& w = world();
  GameObject* templ = Monster.get();
  if (!templ) throw MissingReference("Monster is empty");
  const Vec3 at = transform().position();
  GameObject* copy = nullptr;
  auto* client = w.system<net::Client>();
  if (client && client->inRoom())
    copy = client->instantiate(templ->isPrototype() ? templ->templateName() : templ->name(), at, Quat::identity());
  else
    copy = w.instantiate(*templ, at, Quat::identity());
  if (!copy) return;  // refused by the client, which said why in the log
  track = copy;
  // Only this member's own monster takes the drawn health; the other members' copies of it
  // keep the template's. The owner's copy alone declares the death (HeathController).
  componentOn<HeathController>(copy, "the new monster").health = static_cast<float>(hp);
}

void EnemuCreateOnline::OnSerializeNetworkView(net::NetStream& stream) { stream.sync(first); }

}  // namespace outpost
