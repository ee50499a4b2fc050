// The networked branches of the hub. Every player object carries its own hub on its child
// "UI"; every device has a copy of every player's hub. The owner's copy sends each stance
// action as a remote call to all room members, itself included, and every copy carries it out
// here, so that all devices show the same states, sounds and shots.
#include "engine/present/Camera.h"
#include "game/frontend/Language.h"
#include "game/mission/Stations.h"
#include "game/mission/generate.h"
#include "game/movement/MoveController.h"
#include "game/movement/ViewController.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"
#include "game/player/Weapon.h"
#include "net/Client.h"

namespace outpost {

namespace {

constexpr int kTakeAmmo = 1;
constexpr int kStartCodes[kStationCount] = {2, 4, 5, 6};
constexpr int kLeaveCodes[kStationCount] = {3, 7, 8, 9};
// The stations below the networked generators' group (the first object tagged "Generator").
constexpr const char* kOnlineStationPaths[kStationCount] = {"Generate_1/01", "Generate_2/02", "Generate_3/03",
                                                            "Generate_4/04"};
constexpr int kPauseCaption = 48;         // "PAUSE"
constexpr int kPauseWaitingCaption = 49;  // "PAUSE\n(waiting for the player)"
constexpr float kDefaultFarClip = 100;

int stationOf(const int (&codes)[kStationCount], int code) {
  for (int i = 0; i < kStationCount; ++i)
    if (codes[i] == code) return i;
  return -1;
}

GameObject* onlineStation(World& w, int index) {
  GameObject* group = w.findWithTag("Generator");
  Transform* t = group ? group->transform().find(kOnlineStationPaths[index]) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// The station's networked switch when it has one; a station without it is set directly.
void activateStation(World& w, int index, bool on) {
  GameObject* o = onlineStation(w, index);
  generate* g = o ? o->getComponent<generate>() : nullptr;
  if (!g) return;
  if (g->typeInfo().findOp("activegenerator", 1)) w.invoke(*o, "generate.activegenerator", {on});
  else g->ready = on;
}

UIControl* hubOfPlayer(GameObject& player) {
  GameObject* ui = findChildSegment(player, "UI");
  return ui ? ui->getComponent<UIControl>() : nullptr;
}

}  // namespace

bool UIControl::ownedHere() const { return ownedByThisDevice(gameObject()); }

void UIControl::sendOnline(const std::string& op, std::vector<Json> args) {
  if (auto* v = getComponent<net::NetworkView>()) {
    v->rpc(op, args);
    return;
  }
  // A hub marked online without a network view (a level played offline) acts alone.
  world().log().warning("UIControl: no network view on " + gameObject().path() + " for '" + op + "'");
  world().invoke(gameObject(), "UIControl." + op, args);
}

void UIControl::findSharedProgress() {
  if (GameObject* group = world().findWithTag("Generator"))
    if (Transform* settings = group->transform().find("Settings")) ready_generate_Online = &settings->gameObject();
}

void UIControl::Start() {
  if (!online) return;
  LANG = world().find("Language");
  findSharedProgress();
  if (!ownedHere()) {
    if (CameraPlayer) CameraPlayer->setActive(false);
    return;
  }
  MyPlayer = true;
  Camera* outer = CameraPlayer ? CameraPlayer->getComponent<Camera>() : nullptr;
  const float renderDistance = world().prefs().getFloat("Renderdistance");
  if (renderDistance != 0) {
    Transform* inner = CameraPlayer ? CameraPlayer->transform().find("Main Camera") : nullptr;
    if (Camera* c = inner ? inner->gameObject().getComponent<Camera>() : nullptr) c->farClipPlane = renderDistance;
  } else if (outer) {
    outer->farClipPlane = kDefaultFarClip;
  }
  const int quality = world().prefs().getInt("QualutySet");
  world().setQualityLevel(quality == 5 ? 5 : quality == 3 ? 3 : 2);
}

void UIControl::OnSerializeNetworkView(net::NetStream& stream) {
  if (stream.isWriting()) stream.send(net::Value(static_cast<int32_t>(show)));
  else stream.receive(show);
}

// ---- receivers of the stance calls

void UIControl::ReadyOnline(bool ready_ok2) {
  ready_ok = ready_ok2;
  readyStance();
}

void UIControl::FireOnline(int sel, bool pistolet2) {
  pistolet = pistolet2;
  if (sel == 0) {
    // Each device casts the shot with its own copy of the shooter's gun; a copy whose
    // magazine has drifted to empty casts nothing but still plays the shot.
    shoot();
  } else if (sel == 1 && pistolet2) {
    playSlideClip("NoAmmo");
  }
}

void UIControl::RELOADOnline() { reloadGun(); }

void UIControl::RUNOnline(bool ready_ok2, bool pistolet2) {
  pistolet = pistolet2;
  ready_ok = ready_ok2;
  if (ready_ok2) return;
  runStance();
}

void UIControl::switchweaponOnline(bool Switch_weapon2) {
  Switch_weapon = Switch_weapon2;
  btn_switch->setActive(false);
  btn_ready->setActive(false);
  btn_F->setActive(false);
  btn_R->setActive(false);
  playSound(6);
  // No wait: the guns change at once.
  if (Switch_weapon2) {
    playPlayerState("Pistol_edisabled");
    pistolet = false;
    speed_fire = speed_fire_avtovat;
    use_sound_fire = sound_avtomat;
    btn_switch->setActive(true);
    if (pistol) pistol->setActive(false);
    if (avtomat) avtomat->setActive(true);
    Switch_weapon = false;
    time_animation = 0;
    weapon_berreta = avtomat.get();
  } else {
    playPlayerState("Avtomat_disabled");
    pistolet = true;
    speed_fire = speed_fire_pistol;
    use_sound_fire = sound_pistol;
    btn_switch->setActive(true);
    if (pistol) pistol->setActive(true);
    if (avtomat) avtomat->setActive(false);
    Switch_weapon = true;
    time_animation = 0;
    weapon_berreta = pistol.get();
  }
  btn_ready->setActive(true);
}

void UIControl::switchweapon_2(bool switches) {
  if (online && ownedHere()) sendOnline("switchweaponOnline_2", {switches});
}

void UIControl::switchweaponOnline_2(bool Switch_weapon2) {
  pistolet = Switch_weapon2;
  speed_fire = Switch_weapon2 ? speed_fire_pistol : speed_fire_avtovat;
  use_sound_fire = Switch_weapon2 ? sound_pistol : sound_avtomat;
  if (pistol) pistol->setActive(Switch_weapon2);
  if (avtomat) avtomat->setActive(!Switch_weapon2);
  weapon_berreta = Switch_weapon2 ? pistol.get() : avtomat.get();
}

// ---- pickups and stations

void UIControl::CancelOnline(bool pistolet2) {
  pistolet = pistolet2;
  if (int i = stationOf(kStartCodes, generator_number); i >= 0)
    if (GameObject* o = onlineStation(world(), i))
      if (auto* g = o->getComponent<generate>()) g->ready = false;
  generator_number = 0;
  endStationWork();
}

void UIControl::takeOnline(int takenow, bool pistolet2) {
  pistolet = pistolet2;
  take_now = takenow;
  if (takenow == kTakeAmmo) {
    // Every device drops and names its own boxes: only the taker's own device removes one.
    takeAmmo(MyPlayer);
  } else if (int i = stationOf(kStartCodes, takenow); i >= 0) {
    activateStation(world(), i, true);
    beginStationWork();
  } else if (int j = stationOf(kLeaveCodes, takenow); j >= 0) {
    take_now = 0;
    activateStation(world(), j, false);
    btn_ready->setActive(true);
    btn_take->setActive(false);
  }
  // Any other code (the squad's revive codes included: no squad online) does nothing.
}

// ---- the shared pause and the room's restart

void UIControl::PauseGameOnline(std::string NamePause_ok) {
  for (GameObject* p : world().findGameObjectsWithTag("Player")) {
    if (UIControl* hub = hubOfPlayer(*p)) {
      hub->NamePause = NamePause_ok;
      hub->PauseGameOnline2();
    }
  }
}

// Every player's copy pauses, each with what it has: a copy lacking a part of the panel or a
// walking behaviour still freezes the device.
void UIControl::PauseGameOnline2() {
  if (Pause) Pause->setActive(true);
  const bool mine = player && NamePause == player->name();
  if (Btn_continue) Btn_continue->setActive(mine);
  std::string caption;
  if (LANG)
    if (auto* table = LANG->getComponent<Language>()) caption = table->row(mine ? kPauseCaption : kPauseWaitingCaption);
  if (Text* t = text_pause ? text_pause->getComponent<Text>() : nullptr) t->text = caption;
  if (auto* walk = player ? player->getComponent<MoveController>() : nullptr) walk->MoveStopNow();
  if (auto* look = player ? player->getComponent<ViewController>() : nullptr) look->stop_view();
  world().setTimeScale(0);
}

void UIControl::ContinueGameOnline() {
  for (GameObject* p : world().findGameObjectsWithTag("Player"))
    if (UIControl* hub = hubOfPlayer(*p)) hub->ContinueGameOnline2();
}

void UIControl::ContinueGameOnline2() {
  if (Pause) Pause->setActive(false);
  world().setTimeScale(1);
}

void UIControl::ReloadGameAll() { sendOnline("ReloadGameAllOnline", {}); }

void UIControl::ReloadGameAllOnline() { leaveToMenu(); }

void UIControl::leaveToMenu() {
  if (auto* c = world().system<net::Client>(); c && c->inRoom()) c->leaveRoom();
  world().setTimeScale(1);
  world().loadScene(0);
}

}  // namespace outpost
