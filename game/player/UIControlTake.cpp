// The take button, the cancel button, the squad-order button and the revive's wake-up wait
// (single-player). Whatever the player stands at writes its take code into `take_now` (a
// pickup, a generator station, a fallen squad mate's marker); take() acts on it.
#include "engine/present/Animator.h"
#include "engine/ui/Graphic.h"
#include "game/mission/Stations.h"
#include "game/mission/generate.h"
#include "game/movement/MoveController.h"
#include "game/movement/ViewController.h"
#include "game/player/Lookup.h"
#include "game/player/SquadCalls.h"
#include "game/player/UIControl.h"
#include "game/player/Weapon.h"

namespace outpost {

namespace {

constexpr int kTakeAmmo = 1;
constexpr float kWakeUpWait = 1;  // seconds

// Take codes that start (2, 4, 5, 6) and stop (3, 7, 8, 9) work at stations 1..4.
constexpr int kStartCodes[kStationCount] = {2, 4, 5, 6};
constexpr int kLeaveCodes[kStationCount] = {3, 7, 8, 9};

int stationOf(const int (&codes)[kStationCount], int code) {
  for (int i = 0; i < kStationCount; ++i)
    if (codes[i] == code) return i;
  return -1;
}

struct FallenMate {
  const char* name;
  const char* marker;
  Ref<GameObject> UIControl::*pulse;
};
// Revive codes 97, 98, 99.
const FallenMate* fallenMate(int code) {
  static const FallenMate mates[] = {{"Doni", "Doni/DIE", &UIControl::D_pulse},
                                     {"Mike", "Mike/DIE", &UIControl::M_pulse},
                                     {"John", "John/DIE", &UIControl::J_pulse}};
  return code >= 97 && code <= 99 ? &mates[code - 97] : nullptr;
}

generate& station(World& w, int index) {
  generate* g = findStation(w, index);
  if (!g) throw MissingReference(std::string("no generator station at ") + stationPath(index));
  return *g;
}

}  // namespace

void UIControl::take() {
  if (online) {
    sendOnline("takeOnline", {take_now, pistolet});
    return;
  }
  const int code = take_now;
  if (code == kTakeAmmo) {
    takeAmmo();
  } else if (int i = stationOf(kStartCodes, code); i >= 0) {
    generate& g = station(world(), i);
    g.ready = true;
    beginStationWork();
  } else if (int j = stationOf(kLeaveCodes, code); j >= 0) {
    take_now = 0;
    // A scene without that station has nothing to stop. A completed repair always sends code 3,
    // so a scene lacking station 1 must still get its buttons back and reach Cancel.
    if (generate* g = findStation(world(), j)) g->ready = false;
    // Walking and looking stay off until Cancel gives them back.
    btn_ready->setActive(true);
    btn_take->setActive(false);
  } else if (const FallenMate* m = fallenMate(code)) {
    componentOn<Animator>(world().find(m->name), m->name).Play("WAKE_UP");
    wake_up = true;
    btn_ready->setActive(true);
    btn_take->setActive(false);
    // take_now keeps the code: the wake-up wait acts on it.
  }
}

namespace {
// A reserve set to the top of int (by a scene or the console) stays there.
void addRounds(Weapon& w, int n) { w.bulletsLeft = mathf::addSaturated(w.bulletsLeft, n); }
}  // namespace

void UIControl::takeAmmo(bool removeBox) {
  playSound(0);
  if (GameObject* box = removeBox ? world().find(Ammo_name) : nullptr) {
    // Gone at once: a box still updating until the end of the frame would offer itself again
    // and leave the take button showing for a box that no longer exists.
    box->setActive(false);
    world().destroy(box);
  }
  Random& rnd = world().random();
  if (avtomat) {
    // Whatever is in hand: mostly the rifle's reserve, once in 99 the pistol's.
    if (rnd.range(1, 99) == 1)
      addRounds(componentOn<Weapon>(pistol, "pistol"), rnd.range(3, 14));
    else
      addRounds(componentOn<Weapon>(avtomat, "avtomat"), rnd.range(10, 29));
  } else {
    weaponInHand().AddAmmo(1);
    world().log().info("NE TO!!!!!!!!!");
  }
  refreshAmmoText();
  take_now = 0;
  btn_take->setActive(false);
  btn_ready->setActive(true);
}

void UIControl::Cancel() {
  if (online) {
    sendOnline("CancelOnline", {pistolet});
    return;
  }
  // A scene may hold fewer stations than four; those it has are all stopped.
  for (int i = 0; i < kStationCount; ++i)
    if (generate* g = findStation(world(), i)) g->ready = false;
  endStationWork();
}

void UIControl::beginStationWork() {
  playPlayerState(pistolet ? "Pistol_gen_on" : "Avtomat_gen_on");
  take_now = 0;
  auto& walk = componentOn<MoveController>(player, "player");
  walk.stop_run();
  walk.setEnabled(false);
  componentOn<ViewController>(player, "player").setEnabled(false);
  btn_ready->setActive(false);
  btn_take->setActive(false);
  btn_cal->setActive(true);
}

void UIControl::endStationWork() {
  componentOn<MoveController>(player, "player").setEnabled(true);
  componentOn<ViewController>(player, "player").setEnabled(true);
  btn_ready->setActive(true);
  btn_take->setActive(false);
  btn_cal->setActive(false);
  playPlayerState(pistolet ? "Pistol_gen_off" : "Avtomat_gen_off");
}

void UIControl::AIComand() {
  auto& face = componentOn<Image>(Button_AIComand, "Button_AIComand");
  // The first press (Comand false) makes the squad hold, the next makes it follow again.
  face.sprite = Comand ? AI_01 : AI_02;
  setSquadFollows(world(), Comand);
  Comand = !Comand;
}

void UIControl::wakeUpWait() {
  if (!wake_up) return;
  time_wake_up += world().deltaTime();
  if (time_wake_up <= kWakeUpWait) return;
  time_wake_up = 0;
  wake_up = false;
  const FallenMate* m = fallenMate(take_now);
  if (!m) return;
  GameObject* mate = world().find(m->name);
  GameObject* marker = world().find(m->marker);
  auto& mateStates = componentOn<Animator>(mate, m->name);
  if (!marker) throw MissingReference(std::string("no marker ") + m->marker);
  take_now = 0;
  mateStates.Play("WAKE_UP");
  // The wait runs once more a second later and acts on whatever code is pending then: a
  // second fallen mate the player stands at is revived without a press.
  wake_up = true;
  wakeSquadMate(*mate);
  auto& hub = componentOn<UIControl>(world().find("UI"), "the object UI");
  componentOn<Animator>(hub.*(m->pulse), "the squad mate's pulse").Play("pulse");
  marker->setActive(false);
  btn_ready->setActive(true);
  btn_take->setActive(false);
}

}  // namespace outpost
