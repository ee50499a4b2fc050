// The networked player: the hub's remote calls, the shared pause, walking and look, the down
// state and its rescue, pickups and name tags. Devices in one process on the room service's
// in-process transport, with the product's networked level and its player template; the
// transport's loss and delay where the calls must survive them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "engine/present/RenderComponents.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/Language.h"
#include "game/mission/generate.h"
#include "game/movement/MoveControllerOnline.h"
#include "game/movement/ViewControllerOnline.h"
#include "game/multiplayer/PauseDead.h"
#include "game/multiplayer/ShowDescriptionOnline.h"
#include "game/player/AddAmmoOnline.h"
#include "game/player/UIControl.h"
#include "game/player/Weapon.h"
#include "net/Client.h"
#include "net/LocalHub.h"
#include "net/Wire.h"
#include "tests/support/TestWorld.h"

namespace outpost {
namespace {

using namespace outpost::net;

class NetPlay : public ::testing::Test {
 protected:
  std::vector<std::string> serviceLog;
  std::shared_ptr<LocalHub> hub = makeHub(OperationPolicies::fromRegistry(productTypes()));
  std::vector<std::unique_ptr<World>> devices;
  struct Bot {
    std::unique_ptr<ClientTransport> link;
    uint32_t seq = 0;
  };
  std::vector<Bot> bots;

  std::shared_ptr<LocalHub> makeHub(OperationPolicies serverPolicies) {
    return std::make_shared<LocalHub>(std::move(serverPolicies), 7, [this](const std::string& l) { serviceLog.push_back(l); });
  }

  // A member in the room "R" and the networked level, with his player created (the pistol
  // 0 and the rifle 1 chosen).
  World& join(const std::string& nick, const std::string& lang = "EN") {
    const bool first = devices.empty();
    auto w = test::makeWorld(test::sourcePath("content"), devices.size() + 1);
    w->prefs().setString("Lang", lang);
    Client& c = installNet(*w, hub->factory(), OperationPolicies::fromRegistry(productTypes()));
    w->prefs().setInt("Selected_pistol", 0);
    w->prefs().setInt("Selected_avtomat", 1);
    c.setPlayerName(nick);
    devices.push_back(std::move(w));
    World& d = *devices.back();
    EXPECT_TRUE(c.connect());
    EXPECT_TRUE(stepUntil([&] { return c.inLobby(); }));
    EXPECT_TRUE(first ? c.createRoom("R", {}) : c.joinRoom("R"));
    EXPECT_TRUE(stepUntil([&] { return c.inRoom(); }));
    if (first) {
      EXPECT_TRUE(c.loadLevel("MultiPlayers"));
    }
    EXPECT_TRUE(stepUntil([&] { return d.sceneName() == "MultiPlayers" && !d.sceneLoadPending(); }));
    step(2);
    d.findPath("/GameManagerConnection")->setActive(true);
    step(3);
    return d;
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      for (auto& d : devices) d->step(1.0f / 60);
      for (auto& b : bots) {
        std::vector<TransportEvent> ev;
        b.link->poll(hub->now(), ev);
      }
    }
  }
  template <class F>
  bool stepUntil(F f, int limit = 600) {
    for (int i = 0; i < limit && !f(); ++i) step();
    return f();
  }
  // Both members in the level, each seeing both players.
  std::pair<World*, World*> pair() {
    World& a = join("Ann");
    World& b = join("Bob");
    EXPECT_TRUE(stepUntil([&] { return players(a).size() == 2 && players(b).size() == 2; }));
    step(90);  // the weapon roster's first round reaches everyone
    return {&a, &b};
  }
  static Client& client(World& w) { return w.require<Client>(); }
  static std::vector<GameObject*> players(World& w) { return w.findGameObjectsWithTag("Player"); }
  static GameObject* copyOf(World& w, int actor) {
    for (GameObject* p : players(w))
      if (p->getComponent<NetworkView>()->ownerActor() == actor) return p;
    return nullptr;
  }
  static UIControl& hubOf(World& w, int actor) {
    return *findChildSegment(*copyOf(w, actor), "UI")->getComponent<UIControl>();
  }
  static GameObject& part(World& w, int actor, const std::string& rel) {
    return copyOf(w, actor)->transform().find(rel)->gameObject();
  }
  static std::vector<std::string> states(World& w, int actor) {
    return copyOf(w, actor)->getComponent<Animator>()->played();
  }
  static bool played(World& w, int actor, const std::string& s) {
    auto all = states(w, actor);
    return std::find(all.begin(), all.end(), s) != all.end();
  }
  // A raw member of the room that sends what it likes.
  Bot& bot() {
    Bot b;
    b.link = hub->makeLink();
    b.link->connect();
    bots.push_back(std::move(b));
    Bot& r = bots.back();
    put(r, Hello{kProtocolVersion, "1", "bot"});
    put(r, JoinRoom{"R"});
    step(3);
    return r;
  }
  static void put(Bot& b, const Message& m) { b.link->send(encode(m, ++b.seq), true); }
};

// ---------------------------------------------------------------- the stance calls

class StanceCalls : public NetPlay, public ::testing::WithParamInterface<bool> {};

TEST_P(StanceCalls, EveryStanceCallIsCarriedOutOnEveryCopy) {
  auto [a, b] = pair();
  if (GetParam()) hub->setFaults({0.2, 80, 30});  // loss (unreliable only) and delay
  const int wait = GetParam() ? 20 : 2;
  UIControl& own = hubOf(*a, 1);
  UIControl& seen = hubOf(*b, 1);
  ASSERT_TRUE(own.MyPlayer);
  ASSERT_FALSE(seen.MyPlayer);
  Weapon& ownGun = own.weaponInHand();
  Weapon& seenGun = seen.weaponInHand();
  const int magazine = ownGun.currentBullets;
  ASSERT_GT(magazine, 1);
  ASSERT_EQ(seenGun.currentBullets, magazine);

  // Raising to aim: nothing happens on the sender before its own call runs; then everywhere.
  own.READY("");
  step(wait);
  for (UIControl* h : {&own, &seen}) EXPECT_TRUE(h->ready_ok);
  EXPECT_TRUE(played(*a, 1, "Pistol_ready_on"));
  EXPECT_TRUE(played(*b, 1, "Pistol_ready_on"));

  // RUN while aiming: ready_ok everywhere, and nothing more.
  own.RUN();
  step(wait);
  EXPECT_FALSE(played(*b, 1, "Walking_run"));
  EXPECT_TRUE(seen.ready_ok);

  // A shot: each copy fires its own copy of the gun.
  own.FIRE();
  step(wait);
  for (UIControl* h : {&own, &seen}) EXPECT_TRUE(h->play_animation);
  EXPECT_EQ(ownGun.currentBullets, magazine - 1);
  EXPECT_EQ(seenGun.currentBullets, magazine - 1);
  EXPECT_TRUE(played(*b, 1, "Pistol_ready_fire"));

  // Reload, after the owner's cooldown (the follower's never ends: its frame does not run).
  step(60);
  own.RELOAD();
  step(wait);
  EXPECT_EQ(ownGun.currentBullets, magazine);
  EXPECT_EQ(seenGun.currentBullets, magazine);
  EXPECT_TRUE(played(*b, 1, "Pistol_ready_reload"));
  step(90);

  // Lowering, then the networked switch: the rifle is in hand at once, with no wait.
  own.READY("");
  step(wait);
  EXPECT_FALSE(seen.ready_ok);
  own.switchweapon();
  EXPECT_FALSE(own.pistolet);
  EXPECT_TRUE(own.avtomat->activeSelf());
  EXPECT_FALSE(own.pistol->activeSelf());
  step(wait);
  EXPECT_FALSE(seen.pistolet);
  EXPECT_TRUE(seen.avtomat->activeSelf());
  EXPECT_EQ(seen.weapon_berreta.get(), seen.avtomat.get());
  EXPECT_EQ(seen.speed_fire, seen.speed_fire_avtovat);
  EXPECT_TRUE(played(*b, 1, "Pistol_edisabled"));

  // Running (weapon lowered) is seen everywhere.
  own.RUN();
  step(wait);
  EXPECT_TRUE(played(*b, 1, "Vintovla_run_02"));
  EXPECT_EQ(copyOf(*b, 1)->getComponent<MoveControllerOnline>()->moveSpeed, 10);
  // Bob's own copy of Ann never ran a frame of its own: its buttons stay as the calls left them.
  EXPECT_FALSE(copyOf(*b, 1)->getComponent<MoveControllerOnline>()->run->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Transport, StanceCalls, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("LossAndDelay") : std::string("Clean"); });

TEST_F(NetPlay, HeldFireWithAnEmptyPistolSendsTheEmptyClickEveryFrame) {
  auto [a, b] = pair();
  UIControl& own = hubOf(*a, 1);
  own.READY("");
  step(2);
  own.weaponInHand().currentBullets = 0;
  // Quiet the walking so that the service relays only the clicks and the streams.
  for (World* w : {a, b})
    for (int actor : {1, 2}) copyOf(*w, actor)->getComponent<MoveControllerOnline>()->active_walk = false;
  // And the monsters: their position broadcasts and blows are relayed calls too.
  for (World* w : {a, b})
    for (GameObject* o : w->allObjects())
      for (const char* type : {"EnemuCreateOnline", "MonsterOnline", "MonsterAttackOnline"})
        if (Component* c = o->getComponent(type)) c->setEnabled(false);
  step(2);
  auto relayedOver = [&](int frames) {
    const auto before = hub->service().stats().relayed;
    step(frames);
    return static_cast<int>(hub->service().stats().relayed - before);
  };
  const int quiet = relayedOver(60);
  own.fire_nows();
  const int held = relayedOver(60);
  EXPECT_NEAR(held - quiet, 60, 1);
  // The click keeps starting again on Ann's gun on Bob's device.
  EXPECT_TRUE(hubOf(*b, 1).berreta_top->getComponent<Animation>()->isPlaying("NoAmmo"));
  own.fire_stop();
  step(30);
  EXPECT_FALSE(hubOf(*b, 1).berreta_top->getComponent<Animation>()->isPlaying());
}

// ---------------------------------------------------------------- the shared pause

TEST_F(NetPlay, OnePausesEveryDeviceAndOnlyHeResumesIt) {
  auto [a, b] = pair();
  hub->setFaults({0.1, 60, 20});
  hubOf(*a, 1).PauseGame();
  EXPECT_EQ(a->timeScale(), 0);
  ASSERT_TRUE(stepUntil([&] { return b->timeScale() == 0; }, 60));
  UIControl& ann = hubOf(*a, 1);
  UIControl& bob = hubOf(*b, 2);
  EXPECT_TRUE(ann.Pause->activeSelf());
  EXPECT_TRUE(bob.Pause->activeSelf());
  EXPECT_EQ(ann.text_pause->getComponent<Text>()->text, "PAUSE");
  EXPECT_TRUE(ann.Btn_continue->activeSelf());
  EXPECT_EQ(bob.text_pause->getComponent<Text>()->text, "PAUSE\n(waiting for the player)");
  EXPECT_FALSE(bob.Btn_continue->activeSelf());
  EXPECT_EQ(bob.NamePause, "Ann");
  // Nothing moves meanwhile: Ann's fire cooldown stands still.
  ann.play_animation = true;
  ann.time_animation = 0;
  step(30);
  EXPECT_EQ(ann.time_animation, 0);
  EXPECT_EQ(b->timeScale(), 0);
  // Ann continues: every device runs again.
  ann.ContinueGame();
  ASSERT_TRUE(stepUntil([&] { return a->timeScale() == 1 && b->timeScale() == 1; }, 60));
  EXPECT_FALSE(ann.Pause->activeSelf());
  EXPECT_FALSE(bob.Pause->activeSelf());
}

TEST_F(NetPlay, ThePauseCaptionsComeFromTheLanguageTable) {
  World& a = join("Ann");
  World& b = join("Bob", "RU");
  ASSERT_TRUE(stepUntil([&] { return players(a).size() == 2 && players(b).size() == 2; }));
  // A language object built for Russian gives the Russian rows; the hub reads through it.
  auto* lang = b.find("Language")->getComponent<Language>();
  ASSERT_TRUE(lang);
  hubOf(a, 1).PauseGame();
  ASSERT_TRUE(stepUntil([&] { return b.timeScale() == 0; }, 60));
  EXPECT_EQ(hubOf(b, 2).text_pause->getComponent<Text>()->text, lang->row(49));
  EXPECT_NE(lang->row(49), "PAUSE\n(waiting for the player)");
}

TEST_F(NetPlay, ThePausingPlayerLeavingResumesTheOthers) {
  auto [a, b] = pair();
  hubOf(*a, 1).PauseGame();
  ASSERT_TRUE(stepUntil([&] { return b->timeScale() == 0; }, 60));
  client(*a).leaveRoom();
  ASSERT_TRUE(stepUntil([&] { return b->timeScale() == 1; }, 120));
  EXPECT_FALSE(hubOf(*b, 2).Pause->activeSelf());
  EXPECT_EQ(players(*b).size(), 1u);
}

// ---------------------------------------------------------------- down and rescue

class Downed : public NetPlay {
 protected:
  // What the monsters' last blow does to a player on every device.
  void putDown(int actor) {
    for (auto& d : devices) {
      UIControl& h = hubOf(*d, actor);
      h.heath = -5;
      h.btn_D->setActive(true);
      h.player->getComponent<MoveControllerOnline>()->active_walk = false;
      h.DeadPause->setActive(true);
    }
  }
  static PauseDead& downOf(World& w, int actor) { return *hubOf(w, actor).DeadPause->getComponent<PauseDead>(); }
};

TEST_F(Downed, OneOfTwoGetsUpAfterAbout19SecondsOnBothDevicesAndAgainFrom20) {
  auto [a, b] = pair();
  for (int fall = 0; fall < 2; ++fall) {
    putDown(2);
    step(60 * 18 + 50);  // 18.8 s
    for (World* w : {a, b}) {
      EXPECT_LT(hubOf(*w, 2).heath, 0) << "fall " << fall;
      EXPECT_TRUE(hubOf(*w, 2).DeadPause->activeSelf());
    }
    EXPECT_EQ(downOf(*b, 2).text->text, "1");  // 19.2 s left... counting on Bob's own device
    EXPECT_EQ(downOf(*a, 2).timer, PauseDead::kDownFor);  // Ann's copy never counts
    ASSERT_TRUE(stepUntil([&] { return !hubOf(*a, 2).DeadPause->activeSelf(); }, 30)) << "fall " << fall;
    step(2);
    for (World* w : {a, b}) {
      UIControl& h = hubOf(*w, 2);
      EXPECT_EQ(h.heath, 100);
      EXPECT_FALSE(h.DeadPause->activeSelf());
      EXPECT_FALSE(h.btn_D->activeSelf());
      EXPECT_TRUE(h.player->getComponent<MoveControllerOnline>()->active_walk);
      EXPECT_TRUE(h.player->getComponent<ViewControllerOnline>()->mouser_Y);
      EXPECT_TRUE(played(*w, 2, "Pistol_pain"));
    }
    EXPECT_EQ(downOf(*b, 2).timer, PauseDead::kDownFor);
  }
  EXPECT_EQ(client(*a).roomName(), "R");
}

TEST_F(Downed, AllDownRestartsTheRoomWhateverTheCountdownsShow) {
  auto [a, b] = pair();
  putDown(1);
  step(60 * 5);
  EXPECT_TRUE(client(*a).inRoom());
  putDown(2);
  ASSERT_TRUE(stepUntil([&] { return !client(*a).inRoom() && !client(*b).inRoom(); }, 60));
  step(2);
  for (World* w : {a, b}) EXPECT_NE(w->sceneName(), "MultiPlayers");
  EXPECT_EQ(a->timeScale(), 1);
}

TEST_F(Downed, ExactlyZeroHealthIsNotDown) {
  auto [a, b] = pair();
  putDown(1);
  for (auto& d : devices) hubOf(*d, 2).heath = 0;
  step(10);
  EXPECT_TRUE(client(*a).inRoom());
  EXPECT_EQ(downOf(*a, 1).count_die, 1);
}

// ---------------------------------------------------------------- walking and look

TEST_F(NetPlay, WalkingAndLookAreTheOwnersAndTheOthersSeeOnlyTheYaw) {
  auto [a, b] = pair();
  GameObject& annHere = *copyOf(*a, 1);
  GameObject& annThere = *copyOf(*b, 1);
  // Another player's controls neither show nor take touches here.
  EXPECT_FALSE(findChildSegment(annThere, "UI")->getComponent<Canvas>()->enabled());
  EXPECT_TRUE(findChildSegment(annHere, "UI")->getComponent<Canvas>()->enabled());
  EXPECT_FALSE(part(*b, 1, "CameraPlayer").activeSelf());

  // Bob steps off the spawn point the two share.
  copyOf(*b, 2)->transform().setPosition(copyOf(*b, 2)->transform().position() + Vec3{4, 0, 0});
  step(3);
  // Ann walks (a push forward on the left half of her screen).
  const Vec3 start = annHere.transform().position();
  auto& input = a->require<InputSystem>();
  const float x = 200, y = 200;
  input.setFinger(1, TouchPhase::Began, {x, y});
  step();
  for (int i = 0; i < 60; ++i) {
    input.setFinger(1, TouchPhase::Moved, {x, y + 120});
    step();
  }
  input.setFinger(1, TouchPhase::Ended, {x, y + 120});
  step(3);
  EXPECT_GT(Vec3::distance(annHere.transform().position(), start), 1.0f);
  EXPECT_TRUE(played(*b, 1, "Pistol_run_on"));
  EXPECT_TRUE(played(*b, 1, "Pistol_run_off"));
  // A follower's copy keeps no walk of its own: it stands where Ann's calls put it.
  EXPECT_LT(Vec3::distance(annThere.transform().position(), annHere.transform().position()), 0.01f);
  // Bob touching his screen moves nobody but Bob.
  const Vec3 bobOnAnn = copyOf(*a, 2)->transform().position();
  auto& bin = b->require<InputSystem>();
  bin.setFinger(1, TouchPhase::Began, {x, y});
  step();
  bin.setFinger(1, TouchPhase::Moved, {x + 100, y + 100});
  step(20);
  bin.setFinger(1, TouchPhase::Ended, {x + 100, y + 100});
  step(3);
  EXPECT_LT(Vec3::distance(annThere.transform().position(), annHere.transform().position()), 0.01f);
  EXPECT_GT(Vec3::distance(copyOf(*a, 2)->transform().position(), bobOnAnn), 0.5f);

  // Ann looks up while aiming: her device pitches, Bob's copy of her turns about the vertical only.
  hubOf(*a, 1).READY("");
  step(2);
  const float right = a->screenWidth() * 0.75f;
  input.setFinger(2, TouchPhase::Began, {right, y});
  step();
  for (int i = 0; i < 10; ++i) {
    input.setFinger(2, TouchPhase::Moved, {right + 60, y - 80});
    step();
  }
  const Vec3 mine = annHere.transform().eulerAngles();
  const Vec3 theirs = annThere.transform().eulerAngles();
  EXPECT_GT(std::fabs(std::remainder(mine.x, 360.0f)), 1.0f);
  EXPECT_NEAR(std::remainder(theirs.x, 360.0f), 0, 0.01f);
  EXPECT_NEAR(std::remainder(theirs.y - mine.y, 360.0f), 0, 0.01f);
  EXPECT_GT(std::fabs(std::remainder(theirs.y, 360.0f)), 1.0f);
  input.setFinger(2, TouchPhase::Ended, {right + 60, y - 80});
  step();
}

TEST_F(NetPlay, AFallenPlayerIsNeitherMovedNorPulledDownAndSendsNoPosition) {
  auto [a, b] = pair();
  GameObject& ann = *copyOf(*a, 1);
  auto* walk = ann.getComponent<MoveControllerOnline>();
  walk->active_walk = false;
  ann.transform().setPosition(ann.transform().position() + Vec3{0, 3, 0});  // in the air
  const Vec3 up = ann.transform().position();
  step(30);
  EXPECT_EQ(ann.transform().position(), up);
  EXPECT_GT(Vec3::distance(copyOf(*b, 1)->transform().position(), up), 2.5f);  // never sent
  // A push-back on Bob's copy of Ann changes its move vector but never moves it.
  auto* there = copyOf(*b, 1)->getComponent<MoveControllerOnline>();
  const Vec3 at = there->transform().position();
  there->addforce = true;
  step();
  EXPECT_NE(there->moveDirection, Vec3{});
  EXPECT_EQ(there->transform().position(), at);
}

// ---------------------------------------------------------------- pickups

TEST_F(NetPlay, ABoxIsOfferedToTheLocalPlayerAndOnlyTheTakersDeviceRemovesIt) {
  auto [a, b] = pair();
  // Each device has its own box of the same name, beside Ann.
  for (World* w : {a, b}) {
    GameObject& box = *w->createObject("Box_1");
    box.transform().setPosition(copyOf(*w, 1)->transform().position() + Vec3{2, 0, 0});
    box.addComponent<AddAmmoOnline>();
  }
  step(2);
  UIControl& ann = hubOf(*a, 1);
  EXPECT_EQ(ann.take_now, 1);
  EXPECT_EQ(hubOf(*b, 1).take_now, 0);  // Bob's box is offered to Bob, who is not near it
  Weapon& rifleThere = *hubOf(*b, 1).avtomat->getComponent<Weapon>();
  Weapon& pistolThere = *hubOf(*b, 1).pistol->getComponent<Weapon>();
  const int before = rifleThere.bulletsLeft + pistolThere.bulletsLeft;
  ann.take();
  step(2);
  EXPECT_FALSE(a->find("Box_1"));
  EXPECT_TRUE(b->find("Box_1"));
  EXPECT_GT(rifleThere.bulletsLeft + pistolThere.bulletsLeft, before);  // rounds on every copy
}

TEST_F(NetPlay, WorkAtAStationStopsTheWalkOnEveryCopyAndCancelStopsThatStation) {
  auto [a, b] = pair();
  // Station 2 of the networked generators' group, on each device (its own frame off).
  std::vector<generate*> stations;
  for (World* w : {a, b}) {
    GameObject* group = w->findWithTag("Generator");
    ASSERT_TRUE(group);
    Transform* st = group->transform().find("Generate_2/02");
    ASSERT_TRUE(st);
    auto* g = st->gameObject().getComponent<generate>();
    g->setEnabled(false);
    stations.push_back(g);
  }
  UIControl& ann = hubOf(*a, 1);
  ann.take_now = 4;  // entering station 2
  ann.take();
  step(3);
  for (World* w : {a, b}) {
    UIControl& h = hubOf(*w, 1);
    EXPECT_FALSE(h.player->getComponent<MoveControllerOnline>()->enabled());
    EXPECT_FALSE(h.player->getComponent<ViewControllerOnline>()->enabled());
    EXPECT_TRUE(h.btn_cal->activeSelf());
    EXPECT_TRUE(played(*w, 1, "Pistol_gen_on"));
  }
  // The station the player last entered is stopped by Cancel on every device.
  for (World* w : {a, b}) hubOf(*w, 1).generator_number = 4;
  for (generate* g : stations) g->ready = true;
  ann.Cancel();
  step(3);
  for (size_t i = 0; i < stations.size(); ++i) EXPECT_FALSE(stations[i]->ready) << i;
  for (World* w : {a, b}) {
    UIControl& h = hubOf(*w, 1);
    EXPECT_EQ(h.generator_number, 0);
    EXPECT_TRUE(h.player->getComponent<MoveControllerOnline>()->enabled());
    EXPECT_FALSE(h.btn_cal->activeSelf());
  }
}

// ---------------------------------------------------------------- who may send

TEST_F(NetPlay, EveryCallOfThePlayerIsTheOwnersOnly) {
  const auto policies = OperationPolicies::fromRegistry(productTypes());
  for (const char* op : {"ReadyOnline", "FireOnline", "RELOADOnline", "RUNOnline", "switchweaponOnline",
                         "switchweaponOnline_2", "CancelOnline", "takeOnline", "PauseGameOnline",
                         "ContinueGameOnline", "ReloadGameAllOnline", "animatedP", "animatedP_Off", "interes",
                         "UpdateRotOn", "rescue"}) {
    auto p = policies.find(op);
    ASSERT_TRUE(p) << op;
    EXPECT_EQ(*p, NetPolicy::Owner) << op;
  }
}

TEST_F(NetPlay, AMemberCannotSendAnotherMembersStanceCall) {
  auto [a, b] = pair();
  // Through the client: Bob's copy of Ann's hub refuses to send.
  auto* annView = findChildSegment(*copyOf(*b, 1), "UI")->getComponent<NetworkView>();
  EXPECT_FALSE(annView->rpc("PauseGameOnline", {"Ann"}));
  // A member speaking the wire directly: the service drops it, and nobody pauses.
  Bot& forger = bot();
  put(forger, Call{static_cast<uint32_t>(annView->viewID()), "PauseGameOnline", {Value(std::string("Ann"))}});
  step(5);
  EXPECT_EQ(a->timeScale(), 1);
  EXPECT_EQ(b->timeScale(), 1);
  bool dropped = false;
  for (auto& l : serviceLog) dropped |= l.find("owner-only call 'PauseGameOnline'") != std::string::npos;
  EXPECT_TRUE(dropped);
}

TEST_F(NetPlay, TheReceiverRefusesAnotherMembersStanceCallThatAServiceLetThrough) {
  // A service that lets anyone send the pause (an old or faulty one).
  OperationPolicies lax;
  for (const auto& [name, type] : productTypes().all())
    for (const auto& op : type->ops)
      if (op.network != NetPolicy::Local) lax.add(op.name, op.name == "PauseGameOnline" ? NetPolicy::AnyMember : op.network);
  hub = makeHub(lax);
  auto [a, b] = pair();
  auto* annView = findChildSegment(*copyOf(*b, 1), "UI")->getComponent<NetworkView>();
  Bot& forger = bot();
  put(forger, Call{static_cast<uint32_t>(annView->viewID()), "PauseGameOnline", {Value(std::string("Ann"))}});
  step(5);
  EXPECT_EQ(a->timeScale(), 1);
  EXPECT_EQ(b->timeScale(), 1);
}

// ---------------------------------------------------------------- name tags

struct TagCase {
  const char* name;
  Vec3 camera;
};

class NameTag : public ::testing::TestWithParam<TagCase> {};

TEST_P(NameTag, ReadsLeftToRightFromAnySide) {
  auto w = test::makeWorld();
  GameObject& cam = *w->createObject("Cam");
  cam.setTag("MainCamera");
  cam.transform().setPosition(GetParam().camera);
  cam.transform().setRotation(Quat::lookRotation(Vec3{0, 1.3f, 0} - GetParam().camera));
  GameObject& player = *w->createObject("Player");  // faces +z
  GameObject& tag = *w->createObject("NickName");
  tag.transform().setParent(&player.transform(), false);
  tag.transform().setLocalPosition({0, 1.3f, 0});
  tag.addComponent<ShowDescriptionOnline>();
  test::steps(*w, 2);
  // Text runs along the tag's +x: it must run along the camera's right, and the tag's front
  // (its -z, where text is read) must face the camera.
  const Vec3 textRight = tag.transform().rotation() * Vec3{1, 0, 0};
  const Vec3 camRight = cam.transform().rotation() * Vec3{1, 0, 0};
  EXPECT_GT(Vec3::dot(textRight, camRight), 0.99f);
  const Vec3 front = tag.transform().rotation() * Vec3{0, 0, -1};
  EXPECT_GT(Vec3::dot(front, (GetParam().camera - tag.transform().position()).normalized()), 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Sides, NameTag,
                         ::testing::Values(TagCase{"Front", {0, 1.3f, 6}}, TagCase{"Behind", {0, 1.3f, -6}},
                                           TagCase{"Side", {6, 1.3f, 0}}, TagCase{"BehindAbove", {-2, 5, -6}}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(NameTagCamera, IsLookedUpOnceWhenTheTagStartsOrWakes) {
  auto w = test::makeWorld();
  GameObject& first = *w->createObject("First");
  first.setTag("MainCamera");
  first.transform().setPosition({0, 0, 6});
  GameObject& late = *w->createObject("Late");
  late.setTag("MainCamera");
  late.transform().setPosition({6, 0, 0});
  late.setActive(false);
  GameObject& tag = *w->createObject("Tag");
  auto* onStart = tag.addComponent<ShowDescriptionOnline>();
  GameObject& tag2 = *w->createObject("Tag2");
  auto* onWake = tag2.addComponent<ShowDescriptionOnline_2>();
  EXPECT_EQ(onWake->target.get(), &first.transform());  // at once, when it woke
  EXPECT_FALSE(onStart->target);                        // not before it starts
  test::steps(*w, 1);
  first.setActive(false);
  late.setActive(true);
  test::steps(*w, 2);
  EXPECT_EQ(onStart->target.get(), &first.transform());
  const Vec3 front = tag.transform().rotation() * Vec3{0, 0, -1};
  EXPECT_GT(Vec3::dot(front, Vec3{0, 0, 1}), 0.99f);  // still facing the first camera
}

TEST(NameTagCamera, ATagThatFoundNoCameraFacesTheFirstThatComes) {
  auto w = test::makeWorld();
  GameObject& tag = *w->createObject("Tag");
  auto* t = tag.addComponent<ShowDescriptionOnline>();
  test::steps(*w, 2);
  EXPECT_FALSE(t->target);
  GameObject& cam = *w->createObject("Cam");  // the late joiner's own camera
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 0, -6});
  test::steps(*w, 1);
  EXPECT_EQ(t->target.get(), &cam.transform());
  const Vec3 front = tag.transform().rotation() * Vec3{0, 0, -1};
  EXPECT_GT(Vec3::dot(front, Vec3{0, 0, -1}), 0.99f);
}

}  // namespace
}  // namespace outpost
