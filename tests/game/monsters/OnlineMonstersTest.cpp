// Networked monsters, several devices in one process on the embedded host: the master's
// spawners, the targets, the position broadcasts, hits, the declared death and the blows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/nav/NavMeshAgent.h"
#include "engine/present/Animator.h"
#include "engine/scene/SceneLoader.h"
#include "game/monsters/EnemuCreateOnline.h"
#include "game/monsters/MonsterAttackOnline.h"
#include "game/monsters/MonsterOnline.h"
#include "game/movement/MoveControllerOnline.h"
#include "game/movement/ViewControllerOnline.h"
#include "game/player/HeathController.h"
#include "game/player/ShotAim.h"
#include "game/player/UIControl.h"
#include "game/player/Weapon.h"
#include "net/Network.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using namespace outpost::net;

class OnlineMonsters : public ::testing::Test {
 protected:
  std::vector<std::string> serviceLog;
  std::shared_ptr<EmbeddedHost> host = std::make_shared<EmbeddedHost>(
      productTypes(), 11, [this](const std::string& l) { serviceLog.push_back(l); });
  std::vector<std::unique_ptr<World>> devices;

  void step(int n = 1) {
    for (int i = 0; i < n; ++i)
      for (auto& d : devices) d->step(1.0f / 60);
  }
  template <class F>
  bool stepUntil(F f, int limit = 900) {
    for (int i = 0; i < limit && !f(); ++i) step();
    return f();
  }
  static Client& client(World& w) { return w.require<Client>(); }

  // A room of `n` devices in the level; the first is the master. With `start`, every member's
  // session starter has run (two spawners and a player each).
  void room(int n, bool start = true) {
    for (int i = 0; i < n; ++i) {
      auto w = test::makeWorld(test::sourcePath("tests/game/monsters/fixtures/online"), 100 + i);
      installNetwork(*w, {}, host, devices.empty());
      ASSERT_TRUE(w->require<SceneLoader>().load("lobby").ok);
      devices.push_back(std::move(w));
      World& d = *devices.back();
      ASSERT_TRUE(client(d).connect());
      ASSERT_TRUE(stepUntil([&] { return client(d).inLobby(); }));
      if (i == 0) {
        ASSERT_TRUE(client(d).createRoom("M", {}));
        ASSERT_TRUE(stepUntil([&] { return client(d).inRoom(); }));
        ASSERT_TRUE(client(d).loadLevel("MultiPlayers"));
      } else {
        ASSERT_TRUE(client(d).joinRoom("M"));
      }
      ASSERT_TRUE(stepUntil([&] { return client(d).inRoom() && d.sceneName() == "MultiPlayers" && !d.sceneLoadPending(); }));
    }
    if (!start) return;
    for (auto& d : devices) {
      d->findPath("/GameManagerConnection")->setActive(true);
      step();
    }
    ASSERT_TRUE(stepUntil([&] {
      for (auto& d : devices)
        if (static_cast<int>(players(*d).size()) != n) return false;
      return true;
    }));
    // What the networked hub does when it starts on its owner's device.
    for (auto& d : devices)
      for (GameObject* p : players(*d)) hubOf(p).MyPlayer = p->getComponent<NetworkView>()->isMine();
  }

  static std::vector<GameObject*> players(World& w) { return w.findGameObjectsWithTag("Player"); }
  static UIControl& hubOf(GameObject* player) { return *player->transform().find("UI")->gameObject().getComponent<UIControl>(); }
  // The copy on `w` of the player owned by `actor`.
  static GameObject* playerOf(World& w, int actor) {
    for (GameObject* p : players(w))
      if (p->getComponent<NetworkView>()->ownerActor() == actor) return p;
    return nullptr;
  }
  static std::vector<MonsterOnline*> monsters(World& w) {
    std::vector<MonsterOnline*> out;
    for (GameObject* o : w.roots())
      if (auto* m = o->getComponent<MonsterOnline>()) out.push_back(m);
    return out;
  }
  static std::map<int, MonsterOnline*> monstersById(World& w) {
    std::map<int, MonsterOnline*> out;
    for (MonsterOnline* m : monsters(w)) out[m->gameObject().getComponent<NetworkView>()->viewID()] = m;
    return out;
  }
  // The copy on every device of the monster with that view id.
  std::vector<MonsterOnline*> copies(int viewId) {
    std::vector<MonsterOnline*> out;
    for (auto& d : devices) out.push_back(monstersById(*d).at(viewId));
    return out;
  }
  static HeathController& health(MonsterOnline* m) { return *m->gameObject().getComponent<HeathController>(); }
  static ShotAim& zone(MonsterOnline* m, const char* bone) {
    return *m->gameObject().transform().find(std::string("Model/") + bone)->gameObject().getComponent<ShotAim>();
  }
  // The first monster a spawner call brings, once every device holds its copy; the spawners
  // are held still so that nothing else comes.
  int firstMonster() {
    EXPECT_TRUE(stepUntil([&] {
      for (auto& d : devices)
        if (monsters(*d).empty()) return false;
      return monstersById(*devices.back()).count(monstersById(*devices[0]).begin()->first) > 0;
    }));
    holdSpawners();
    step(10);
    return monstersById(*devices[0]).begin()->first;
  }
  void holdSpawners() {
    for (auto& d : devices)
      for (GameObject* o : d->roots())
        if (auto* s = o->getComponent<EnemuCreateOnline>()) s->random = 1e9f;
  }
  static int boxes(World& w) {
    int n = 0;
    for (GameObject* o : w.roots()) n += o->name().rfind("Ammo_", 0) == 0;
    return n;
  }
  int logged(const std::string& part) const {
    return static_cast<int>(std::count_if(serviceLog.begin(), serviceLog.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
  void TearDown() override {
    for (auto& d : devices)
      for (const auto& e : d->log().entries())
        EXPECT_NE(e.level, LogLevel::Error) << "frame " << e.frame << ": " << e.text;
  }
};

TEST_F(OnlineMonsters, OnlyTheMastersSpawnersCreateAndEveryCallBringsOneMonsterPerMember) {
  room(2);
  World& a = *devices[0];
  World& b = *devices[1];
  auto spawners = [](World& w) {
    std::vector<EnemuCreateOnline*> out;
    for (GameObject* o : w.roots())
      if (auto* s = o->getComponent<EnemuCreateOnline>()) out.push_back(s);
    return out;
  };
  ASSERT_EQ(spawners(a).size(), 4u);  // 2n spawners for n members
  ASSERT_EQ(spawners(b).size(), 4u);
  // The first wave decision comes at once: one call per spawner copy, on the master only.
  ASSERT_TRUE(stepUntil([&] { return monsters(a).size() == 8 && monsters(b).size() == 8; }));
  step(30);
  EXPECT_EQ(monsters(a).size(), 8u);
  for (EnemuCreateOnline* s : spawners(b)) EXPECT_EQ(s->create, 0.0f) << "a non-master's timer ran";
  for (EnemuCreateOnline* s : spawners(a)) EXPECT_GE(s->random, 10.0f);

  // Each member owns one monster of each call; its own copy carries the drawn health, and
  // every device holds the same monsters.
  std::map<int, int> byOwner;
  for (auto& [id, m] : monstersById(a)) {
    auto* view = m->gameObject().getComponent<NetworkView>();
    ++byOwner[view->ownerActor()];
    ASSERT_TRUE(monstersById(b).count(id));
    MonsterOnline* mine = view->isMine() ? m : monstersById(b).at(id);
    EXPECT_GE(health(mine).health, 100.0f);
    EXPECT_LE(health(mine).health, 249.0f);
    EXPECT_TRUE(health(mine).online);
  }
  EXPECT_EQ(byOwner, (std::map<int, int>{{1, 4}, {2, 4}}));

  // At the limit of objects tagged "monster" (four hit zones a monster) the timer is not reset,
  // and the call goes out in the first frame below it.
  for (EnemuCreateOnline* s : spawners(a)) s->All_monster_limit = 32, s->random = 0;
  step(5);
  EXPECT_EQ(monsters(a).size(), 8u);
  for (EnemuCreateOnline* s : spawners(a)) EXPECT_GT(s->create, 0.0f);
  spawners(a)[0]->All_monster_limit = 33;
  step(3);
  EXPECT_EQ(monsters(a).size(), 10u);
  EXPECT_LT(spawners(a)[0]->create, 0.1f);
}

TEST_F(OnlineMonsters, ANonMasterCannotMakeTheSpawnersCall) {
  room(2);
  World& a = *devices[0];
  World& b = *devices[1];
  holdSpawners();
  step(30);
  const size_t before = monsters(a).size();
  GameObject* spawner = nullptr;
  for (GameObject* o : b.roots())
    if (o->getComponent<EnemuCreateOnline>() && o->getComponent<NetworkView>()->isMine()) spawner = o;
  ASSERT_TRUE(spawner);
  // The device refuses to send it...
  EXPECT_FALSE(spawner->getComponent<NetworkView>()->rpc("CreateMonster", {150}));
  // ...a member's packet that says it anyway is dropped by the service...
  auto link = host->hub().makeLink();
  link->connect();
  uint32_t seq = 0;
  auto put = [&](const Message& m) { link->send(encode(m, ++seq), true); };
  put(Hello{kProtocolVersion, "1", "bot"});
  put(JoinRoom{"M"});
  step(5);
  const int viewId = spawner->getComponent<NetworkView>()->viewID();
  put(Call{static_cast<uint32_t>(viewId), "CreateMonster", {Value(int32_t{150})}});
  step(5);
  EXPECT_EQ(logged("master-only call 'CreateMonster'"), 1);
  // ...and a receiver refuses it even when it reaches the device.
  host->hub().send(1, encode(Called{2, Call{static_cast<uint32_t>(viewId), "CreateMonster", {Value(int32_t{150})}}}, 900), true);
  step(5);
  EXPECT_TRUE(a.log().contains("network: refused 'CreateMonster' from actor 2"));
  EXPECT_EQ(monsters(a).size(), before);
  EXPECT_EQ(monsters(b).size(), before);
}

TEST_F(OnlineMonsters, HuntsTheFirstLivingPlayerNeverASquadMate) {
  room(2);
  World& a = *devices[0];
  const int id = firstMonster();
  MonsterOnline* m = monstersById(a).at(id);
  GameObject* first = players(a)[0];
  GameObject* second = players(a)[1];
  EXPECT_EQ(m->Player_P.get(), first);
  EXPECT_EQ(m->UI.get(), &first->transform().find("UI")->gameObject());

  // A squad mate right in the monster's way is never taken.
  a.findPath("/John")->transform().setPosition(m->transform().position() + Vec3{0, 1, -2});
  step(30);
  EXPECT_EQ(m->player.get(), first);

  // The target goes down while struck: the next living player.
  m->gameObject().getComponent<NavMeshAgent>()->Warp(first->transform().position() + Vec3{0, 0, 2});
  hubOf(first).heath = -1;
  step(2);
  EXPECT_EQ(m->Player_P.get(), second);
  auto& attack = *m->gameObject().getComponent<MonsterAttackOnline>();
  EXPECT_EQ(attack.Player.get(), second);

  // With nobody alive it keeps its last target and keeps striking it.
  hubOf(second).heath = 0;
  m->gameObject().getComponent<NavMeshAgent>()->Warp(second->transform().position() + Vec3{0, 0, 2});
  step(3);
  EXPECT_EQ(m->Player_P.get(), second);
  EXPECT_TRUE(attack.now_attack);
}

TEST_F(OnlineMonsters, CopiesMeetAtEachPositionBroadcast) {
  room(2);
  const int id = firstMonster();
  auto c = copies(id);
  // Device B's copy strays far; a round of broadcasts brings every copy to one place.
  c[1]->gameObject().getComponent<NavMeshAgent>()->Warp(c[1]->transform().position() + Vec3{20, 0, 0});
  step(1);
  EXPECT_GT(Vec3::distance(c[0]->transform().position(), c[1]->transform().position()), 15.0f);
  float longest = std::max(c[0]->update_pos_m, c[1]->update_pos_m);
  step(static_cast<int>(longest * 60) + 3);
  EXPECT_LT(Vec3::distance(c[0]->transform().position(), c[1]->transform().position()), 0.5f);
  EXPECT_GT(c[0]->update_pos_m, 2.8f);  // the clock starts again at 3 s
}

TEST_F(OnlineMonsters, ADeadMonsterIgnoresHeadShotsAndStandsStillEverywhere) {
  room(2);
  const int id = firstMonster();
  auto c = copies(id);
  // A head shot from device B stuns every device's copy.
  zone(c[1], "Head_main_end").ShotHead();
  step(3);
  for (MonsterOnline* m : c) EXPECT_TRUE(m->Shot);
  for (MonsterOnline* m : c) m->Shot = false, m->shot_time = 0, m->MonsterM->getComponent<Animator>()->Play("walking");

  for (MonsterOnline* m : c) m->DIE = true;
  std::vector<Vec3> at;
  for (MonsterOnline* m : c) at.push_back(m->transform().position());
  zone(c[0], "Bone.063_end").ShotHead();
  step(60);
  for (size_t i = 0; i < c.size(); ++i) {
    EXPECT_FALSE(c[i]->Shot);
    EXPECT_NE(c[i]->MonsterM->getComponent<Animator>()->state(), "Shot");
    EXPECT_LT(Vec3::distance(c[i]->transform().position(), at[i]), 0.01f);
  }
}

// One hit costs the monster its damage once on every device, whichever device shoots and
// however many share the room; the death is declared once, and every device counts the kill
// for its own player.
class OnlineHits : public OnlineMonsters, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(OnlineHits, OneHitCostsItsDamageOnceAndTheDeathIsDeclaredOnce) {
  const auto [n, faults] = GetParam();
  room(n);
  if (faults) host->hub().setFaults({0.05, 100, 30});
  const int id = firstMonster();
  auto c = copies(id);
  std::vector<float> before;
  for (MonsterOnline* m : c) before.push_back(health(m).health);

  // A non-owner shoots (the owner is the master, actor 1).
  zone(c[n - 1], "Pozvonok").Shot(20);
  step(faults ? 90 : 3);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(health(c[i]).health, before[i] - 20, 1e-3) << "device " << i;

  // A hit that empties the owner's copy kills it on every device, once.
  const float rest = health(c[0]).health;
  zone(c[n - 1], "Bone.001").Shot(rest);
  step(faults ? 90 : 3);
  for (int i = 0; i < n; ++i) {
    World& w = *devices[i];
    EXPECT_TRUE(c[i]->DIE) << "device " << i;
    EXPECT_TRUE(health(c[i]).DIE);
    EXPECT_FALSE(c[i]->gameObject().getComponent<NavMeshAgent>());
    EXPECT_EQ(c[i]->MonsterM->getComponent<Animator>()->state(), "Die");
    EXPECT_EQ(w.prefs().getInt("Kill"), 1) << "device " << i;
    GameObject* own = playerOf(w, client(w).localActor());
    EXPECT_EQ(hubOf(own).CountKill, 1) << "device " << i;
    for (GameObject* p : players(w))
      if (p != own) EXPECT_EQ(hubOf(p).CountKill, 0);
    EXPECT_EQ(boxes(w), 1) << "device " << i;
  }
  // Shooting the body counts nothing more.
  zone(c[0], "Pozvonok").Shot(50);
  step(faults ? 90 : 3);
  for (auto& d : devices) EXPECT_EQ(d->prefs().getInt("Kill"), 1);
  for (auto& d : devices) EXPECT_EQ(boxes(*d), 1);
  // The body goes 15 s after the death.
  step(15 * 60 + 10);
  for (auto& d : devices) EXPECT_FALSE(monstersById(*d).count(id));
}

INSTANTIATE_TEST_SUITE_P(Rooms, OnlineHits,
                         ::testing::Values(std::tuple{2, false}, std::tuple{4, false}, std::tuple{2, true},
                                           std::tuple{4, true}),
                         [](const auto& info) {
                           return std::to_string(std::get<0>(info.param)) + "Players" +
                                  (std::get<1>(info.param) ? "WithLossAndDelay" : "");
                         });

TEST_F(OnlineMonsters, OnlyTheShootersDeviceDecidesAWeaponsHit) {
  room(2);
  const int id = firstMonster();
  auto c = copies(id);
  // Every device holds the monster still, 3 m in front of the shooter (actor 2's player).
  for (size_t i = 0; i < c.size(); ++i) {
    World& w = *devices[i];
    GameObject* shooter = playerOf(w, 2);
    shooter->transform().setPosition({0, 1, 0});
    shooter->transform().setRotation(Quat::identity());
    playerOf(w, 1)->transform().setPosition({10, 1, -10});  // clear of the shooter
    c[i]->setEnabled(false);
    c[i]->gameObject().getComponent<MonsterAttackOnline>()->setEnabled(false);
    c[i]->gameObject().getComponent<NavMeshAgent>()->Warp({0, 0, 3});
    c[i]->gameObject().getComponent<NavMeshAgent>()->speed = 0;
  }
  step(30);
  std::vector<float> before;
  for (MonsterOnline* m : c) before.push_back(health(m).health);
  // The shot is cast on every device, as the hub's networked fire has it.
  for (auto& d : devices) {
    Weapon& gun = *playerOf(*d, 2)->transform().find("Camera/Pistol")->gameObject().getComponent<Weapon>();
    gun.Fire(0);
    EXPECT_EQ(gun.currentBullets, gun.bulletsPerMag - 1);
  }
  step(3);
  const float cost = before[1] - health(c[1]).health;
  EXPECT_GT(cost, 0.0f);
  EXPECT_LE(cost, 20.0f);  // one body hit of a gun of damage 20
  EXPECT_NEAR(before[0] - health(c[0]).health, cost, 1e-3);
}

TEST_F(OnlineMonsters, ABlowIsDrawnOnceAndLandsOnEveryDevice) {
  room(2);
  const int id = firstMonster();
  auto c = copies(id);
  step(2);  // every copy has handed its target to its attack
  GameObject* target = c[0]->Player_P.get();
  ASSERT_TRUE(target);
  const int actor = target->getComponent<NetworkView>()->ownerActor();
  for (MonsterOnline* m : c) EXPECT_EQ(m->Player_P->getComponent<NetworkView>()->ownerActor(), actor);
  for (MonsterOnline* m : c) m->setEnabled(false);

  c[1]->gameObject().getComponent<MonsterAttackOnline>()->Attack_now();
  step(3);
  const float blow = 100 - hubOf(playerOf(*devices[0], actor)).heath;
  EXPECT_GE(blow, 5.0f);
  EXPECT_LE(blow, 15.0f);
  for (auto& d : devices) {
    UIControl& hub = hubOf(playerOf(*d, actor));
    EXPECT_FLOAT_EQ(hub.heath, 100 - blow);
    EXPECT_EQ(hub.Pulse->getComponent<Animator>()->state(), "pulse");
    EXPECT_EQ(hub.transform().find("Pain")->gameObject().getComponent<Animator>()->state(), "Pain_Now");
    EXPECT_TRUE(d->log().contains("ATTACK NOW"));
  }

  // Below zero the player goes down on every device: the fall, no aim or fire, the downed screen.
  for (auto& d : devices) hubOf(playerOf(*d, actor)).heath = 2;
  c[0]->gameObject().getComponent<MonsterAttackOnline>()->Attack_now();
  step(3);
  for (auto& d : devices) {
    UIControl& hub = hubOf(playerOf(*d, actor));
    EXPECT_LT(hub.heath, 0.0f);
    EXPECT_FALSE(hub.ready_ok);
    EXPECT_TRUE(hub.play_animation);
    EXPECT_FALSE(hub.Aim->activeSelf());
    EXPECT_FALSE(hub.btn_ready->activeSelf());
    EXPECT_FALSE(hub.btn_F->activeSelf());
    EXPECT_TRUE(hub.btn_D->activeSelf());
    EXPECT_TRUE(hub.DeadPause->activeSelf());
    EXPECT_FALSE(hub.btnDie->activeSelf());  // the downed screen, not the death screen
    EXPECT_EQ(hub.player->getComponent<Animator>()->state(), "DIE");
    EXPECT_FALSE(hub.player->getComponent<MoveControllerOnline>()->active_walk);
    auto& look = *hub.player->getComponent<ViewControllerOnline>();
    EXPECT_FALSE(look.enabled());
    EXPECT_FALSE(look.mouser_Y);
    EXPECT_FALSE(look.ready_num);
    EXPECT_TRUE(d->log().contains("DIE"));
  }
}

}  // namespace
}  // namespace outpost
