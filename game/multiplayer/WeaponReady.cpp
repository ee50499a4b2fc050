/*
 * Start equips this copy from the device's preferences; from then on the owner's Update watches
 * the number of players and, when it changes, sends name, pistol and rifle to the copies by remote
 * calls. The Select methods write the choice into the hub's fields, so the hub must be in place
 * before they run. A choice is a plain number: pistols count from 0, rifles from 1, with 0 for no
 * rifle.
 */
#include "game/multiplayer/WeaponReady.h"

#include "engine/core/FieldTraits.h"
#include "engine/present/RenderComponents.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {
constexpr float kPistolInterval[] = {0.45f, 0.35f, 0.5f, 0.7f};
constexpr float kRifleInterval[] = {0.12f, 0.10f, 0.15f};
constexpr int kRifleSound[] = {3, 4, 5};
}  // namespace

void WeaponReady::reflect(TypeBuilder<WeaponReady>& b) {
  b.field("UI", &WeaponReady::UI)
      .field("NickName", &WeaponReady::NickName)
      .field("NickName_Text", &WeaponReady::NickName_Text)
      .field("Pistols", &WeaponReady::Pistols)
      .field("Top_pistols", &WeaponReady::Top_pistols)
      .field("Avtomats", &WeaponReady::Avtomats)
      .field("count_players", &WeaponReady::count_players)
      .field("timer", &WeaponReady::timer)
      .field("test", &WeaponReady::test);
  b.op("WriteNickName", &WeaponReady::WriteNickName).networked(NetPolicy::Owner);
  b.op("SelectPistol", &WeaponReady::SelectPistol).networked(NetPolicy::Owner);
  b.op("SelectAvtomat", &WeaponReady::SelectAvtomat).networked(NetPolicy::Owner);
}

UIControl& WeaponReady::hub() const { return componentOn<UIControl>(UI, "UI"); }

std::string WeaponReady::networkName() const {
  auto* c = world().system<net::Client>();
  return c ? c->playerName() : std::string();
}

void WeaponReady::WriteNickName(std::string name) {
  hub().player->setName(name);
  componentOn<TextMesh>(NickName_Text, "NickName_Text").text = name;
}

void WeaponReady::SelectPistol(int pistol, std::string, bool) {
  // A number outside 0 to 3 changes nothing. For 2 the third model is shown, the interval becomes
  // 0.5 and the hub gets Pistols[2] and Top_pistols[2]; those lists need an entry for each number
  // used.
  if (pistol < 0 || pistol > 3) return;
  for (size_t i = 0; i < Pistols.size(); ++i)
    if (GameObject* p = Pistols[i].get()) p->setActive(static_cast<int>(i) == pistol);
  UIControl& h = hub();
  h.speed_fire = h.speed_fire_pistol = kPistolInterval[pistol];
  h.weapon_berreta = Pistols.at(pistol);
  h.pistol = Pistols.at(pistol);
  h.berreta_top = Top_pistols.at(pistol);
}

void WeaponReady::applyAvtomat(int avtomat) {
  UIControl& h = hub();
  h.btn_switch->setActive(true);
  // Rifle 2 uses index 1: sound 4, interval 0.10 and Avtomats[1].
  if (avtomat < 1 || avtomat > 3) return;
  h.sound_avtomat = kRifleSound[avtomat - 1];
  h.speed_fire_avtovat = kRifleInterval[avtomat - 1];
  h.avtomat = Avtomats.at(avtomat - 1);
}

void WeaponReady::SelectAvtomat(int avtomat, std::string, bool my_switch) {
  applyAvtomat(avtomat);
  // The networked hub's weapon switch (it sends the weapon in hand to all from its owner).
  UIControl& h = hub();
  if (h.typeInfo().findOp("switchweapon_2", 1)) world().invoke(h.gameObject(), "UIControl.switchweapon_2", {my_switch});
}

void WeaponReady::Start() {
  view_ = getComponent<net::NetworkView>();
  // Runs on other players' copies too, with this device's own choice, which stands until their
  // owner's calls arrive.
  int pistol = world().prefs().getInt("Selected_pistol");
  if (pistol >= 0 && pistol <= 3) {
    SelectPistol(pistol, "", false);
    hub().pistolet = true;
  }
  hub().player->setName(networkName());
  int avtomat = world().prefs().getInt("Selected_avtomat");
  // applyAvtomat is called directly, so Start fills in the rifle without asking the hub to switch
  // weapons.
  if (avtomat != 0) applyAvtomat(avtomat);
  // The name tag is switched on for other players' copies; the owner's copy goes on to the log
  // line.
  if (view_ && !view_->isMine()) {
    NickName->setActive(true);
    return;
  }
  world().log().info("START Pistol: " + std::to_string(pistol) + " Avtomat: " + std::to_string(avtomat));
}

void WeaponReady::Update() {
  if (view_ && !view_->isMine()) return;
  timer -= world().deltaTime();
  if (timer >= 0) return;
  timer = 1;
  int players = static_cast<int>(world().findGameObjectsWithTag("Player").size());
  // A second player changes the count from 1 to 2, and at the next one-second test each owner
  // sends his name and weapons, so the newcomer's device gets them. An unchanged count sends
  // nothing.
  if (players == count_players) return;
  count_players = players;
  net::NetworkView* v = view_.get();
  if (!v) return;
  std::string name = networkName();
  bool inHand = hub().Switch_weapon;
  v->rpc("WriteNickName", {name});
  v->rpc("SelectPistol", {world().prefs().getInt("Selected_pistol"), name, inHand});
  int avtomat = world().prefs().getInt("Selected_avtomat");
  if (avtomat != 0) v->rpc("SelectAvtomat", {avtomat, name, inHand});
}

void WeaponReady::OnPlayerEnteredRoom(const net::NetPlayer& player) {
  world().log().info("Update WEAPONS - Connected " + player.name);
}

void WeaponReady::OnSerializeNetworkView(net::NetStream& stream) {
  if (stream.isWriting()) stream.send(net::Value(static_cast<int32_t>(test)));
  else stream.receive(test);
}

}  // namespace outpost
