#include "game/player/UIControl.h"

#include <algorithm>
#include <string>

#include "engine/present/Animation.h"
#include "engine/present/Animator.h"
#include "engine/present/AudioSource.h"
#include "game/mission/Countdown.h"
#include "game/movement/MoveController.h"
#include "game/movement/PlayerCameraController.h"
#include "game/movement/ViewController.h"
#include "game/player/Lookup.h"
#include "game/player/Weapon.h"

namespace outpost {

namespace {
constexpr float kReloadWait = 1.2f;
constexpr float kRifleArrives = 1.2f;
constexpr float kPistolArrives = 0.8f;
constexpr float kCameraFollow = 5;  // per second
}  // namespace

void UIControl::reflect(TypeBuilder<UIControl>& b) {
  b.field("player", &UIControl::player)
      .field("btn_ready", &UIControl::btn_ready)
      .field("btn_F", &UIControl::btn_F)
      .field("btn_R", &UIControl::btn_R)
      .field("btn_switch", &UIControl::btn_switch)
      .field("btn_take", &UIControl::btn_take)
      .field("btn_cal", &UIControl::btn_cal)
      .field("btn_D", &UIControl::btn_D)
      .field("btnDie", &UIControl::btnDie)
      .field("DeadPause", &UIControl::DeadPause)
      .field("Pause", &UIControl::Pause)
      .field("Btn_continue", &UIControl::Btn_continue)
      .field("text_pause", &UIControl::text_pause)
      .field("LANG", &UIControl::LANG)
      .field("camera_p", &UIControl::camera_p)
      .field("CameraPlayer", &UIControl::CameraPlayer)
      .field("Player_Camera", &UIControl::Player_Camera)
      .field("Target", &UIControl::Target)
      .field("Target_back", &UIControl::Target_back)
      .field("weapon_berreta", &UIControl::weapon_berreta)
      .field("pistol", &UIControl::pistol)
      .field("avtomat", &UIControl::avtomat)
      .field("berreta_top", &UIControl::berreta_top)
      .field("Aim", &UIControl::Aim)
      .field("Pulse", &UIControl::Pulse)
      .field("J_pulse", &UIControl::J_pulse)
      .field("M_pulse", &UIControl::M_pulse)
      .field("D_pulse", &UIControl::D_pulse)
      .field("Ammo", &UIControl::Ammo)
      .field("G_text", &UIControl::G_text)
      .field("generate_time_text", &UIControl::generate_time_text)
      .field("text_mission", &UIControl::text_mission)
      .field("Button_AIComand", &UIControl::Button_AIComand)
      .field("AI_01", &UIControl::AI_01)
      .field("AI_02", &UIControl::AI_02)
      .field("Sounds", &UIControl::Sounds)
      .field("SoundEffects", &UIControl::SoundEffects)
      .field("SoundsPain", &UIControl::SoundsPain);
  b.field("pistolet", &UIControl::pistolet)
      .field("speed_fire", &UIControl::speed_fire)
      .field("speed_fire_pistol", &UIControl::speed_fire_pistol)
      .field("speed_fire_avtovat", &UIControl::speed_fire_avtovat)
      .field("use_sound_fire", &UIControl::use_sound_fire)
      .field("sound_pistol", &UIControl::sound_pistol)
      .field("sound_avtomat", &UIControl::sound_avtomat)
      .field("level_now", &UIControl::level_now);
  b.field("ready_ok", &UIControl::ready_ok)
      .field("play_animation", &UIControl::play_animation)
      .field("play_animation_reload", &UIControl::play_animation_reload)
      .field("play_animation_switch", &UIControl::play_animation_switch)
      .field("Switch_weapon", &UIControl::Switch_weapon)
      .field("fire_now", &UIControl::fire_now)
      .field("time_animation", &UIControl::time_animation);
  b.field("heath", &UIControl::heath)
      .field("start_game_now", &UIControl::start_game_now)
      .field("time_game", &UIControl::time_game)
      .field("CountKill", &UIControl::CountKill)
      .field("CountMonsters", &UIControl::CountMonsters)
      .field("CountMonsters_2", &UIControl::CountMonsters_2)
      .field("take_now", &UIControl::take_now)
      .field("Ammo_name", &UIControl::Ammo_name)
      .field("wake_up", &UIControl::wake_up)
      .field("time_wake_up", &UIControl::time_wake_up)
      .field("Comand", &UIControl::Comand)
      .field("ready_generate", &UIControl::ready_generate)
      .field("generate_complete", &UIControl::generate_complete)
      .field("gererate_time", &UIControl::gererate_time)
      .field("NamePause", &UIControl::NamePause)
      .field("online", &UIControl::online)
      .field("MyPlayer", &UIControl::MyPlayer)
      .field("show", &UIControl::show)
      .field("generator_number", &UIControl::generator_number)
      .field("ready_generate_Online", &UIControl::ready_generate_Online);

  b.op("READY", &UIControl::READY)
      .op("FIRE", &UIControl::FIRE)
      .op("fire_nows", &UIControl::fire_nows)
      .op("fire_stop", &UIControl::fire_stop)
      .op("RELOAD", &UIControl::RELOAD)
      .op("RUN", &UIControl::RUN)
      .op("switchweapon", &UIControl::switchweapon)
      .op("PainSound", &UIControl::PainSound)
      .op("Start_now_anim", &UIControl::Start_now_anim)
      .op("take", &UIControl::take)
      .op("Cancel", &UIControl::Cancel)
      .op("AIComand", &UIControl::AIComand)
      .op("PauseGame", &UIControl::PauseGame)
      .op("ContinueGame", &UIControl::ContinueGame)
      .op("ReloadGame", &UIControl::ReloadGame)
      .op("ReGame", &UIControl::ReGame)
      .op("DeathState", &UIControl::DeathState)
      .op("switchweapon_2", &UIControl::switchweapon_2)
      .op("ReloadGameAll", &UIControl::ReloadGameAll)
      .op("ContinueGameOnline2", &UIControl::ContinueGameOnline2)
      .op("PauseGameOnline2", &UIControl::PauseGameOnline2);
  // The remote calls: only the owner of a player's hub may send them.
  b.op("ReadyOnline", &UIControl::ReadyOnline).networked(NetPolicy::Owner);
  b.op("FireOnline", &UIControl::FireOnline).networked(NetPolicy::Owner);
  b.op("RELOADOnline", &UIControl::RELOADOnline).networked(NetPolicy::Owner);
  b.op("RUNOnline", &UIControl::RUNOnline).networked(NetPolicy::Owner);
  b.op("switchweaponOnline", &UIControl::switchweaponOnline).networked(NetPolicy::Owner);
  b.op("switchweaponOnline_2", &UIControl::switchweaponOnline_2).networked(NetPolicy::Owner);
  b.op("CancelOnline", &UIControl::CancelOnline).networked(NetPolicy::Owner);
  b.op("takeOnline", &UIControl::takeOnline).networked(NetPolicy::Owner);
  b.op("PauseGameOnline", &UIControl::PauseGameOnline).networked(NetPolicy::Owner);
  b.op("ContinueGameOnline", &UIControl::ContinueGameOnline).networked(NetPolicy::Owner);
  b.op("ReloadGameAllOnline", &UIControl::ReloadGameAllOnline).networked(NetPolicy::Owner);
}

// ---- helpers

Weapon& UIControl::weaponInHand() const { return componentOn<Weapon>(weapon_berreta, "weapon_berreta"); }

void UIControl::refreshAmmoText() {
  const Weapon& w = weaponInHand();
  Ammo->text = std::to_string(w.currentBullets) + " / " + std::to_string(w.bulletsLeft);
  // An empty magazine shows in the counter's colour, so a player sees why the gun is silent.
  if (!ammoColourKept_) {
    ammoColour_ = Ammo->color;
    ammoColourKept_ = true;
  }
  Ammo->color = w.currentBullets > 0 ? ammoColour_ : kEmptyMagazineColour;
}

void UIControl::playSound(int index) { SoundEffects->PlayOneShot(Sounds[index]); }

// The death state clears the walking behaviour's `active_walk` (and a revive sets it again), so
// it is the one mark of a living player that every death path leaves.
bool UIControl::playerAlive() const { return componentOn<MoveController>(player, "player").active_walk; }

void UIControl::playPlayerState(const std::string& state) { componentOn<Animator>(player, "player").Play(state); }

void UIControl::playSlideClip(const char* clip) { componentOn<Animation>(berreta_top, "berreta_top").Play(clip); }

// ---- stance

void UIControl::READY(std::string anim) {
  (void)anim;  // bound with an argument by the scene; the stance alone decides
  if (online) {
    sendOnline("ReadyOnline", {ready_ok});
    return;
  }
  readyStance();
}

void UIControl::readyStance() {
  auto& move = componentOn<MoveController>(player, "player");
  auto& view = componentOn<ViewController>(player, "player");
  if (ready_ok) {
    if (avtomat) btn_switch->setActive(true);
    Ammo->setEnabled(false);
    fire_now = false;
    Aim->setActive(false);
    componentOn<Image>(Pulse, "Pulse").setEnabled(false);
    ready_ok = false;
    // Lowering the weapon runs the fire cooldown, so raising it again at once cannot shoot
    // before the cooldown has passed.
    play_animation = true;
    playPlayerState(pistolet ? "Pistol_ready_off" : "Avtomat_ready_off");
    btn_F->setActive(false);
    btn_R->setActive(false);
    view.reset_y();
    move.moveSpeed = 5;
    view.mouser_Y = false;
    view.ready_num = false;
    componentOn<PlayerCameraController>(camera_p, "camera_p").setEnabled(true);
  } else {
    btn_switch->setActive(false);
    view.reset_y();
    refreshAmmoText();
    Ammo->setEnabled(true);
    move.moveSpeed = 2;
    move.stop_run();  // clears ready_ok; set again below
    Aim->setActive(true);
    componentOn<Image>(Pulse, "Pulse").setEnabled(true);
    playSound(0);
    componentOn<PlayerCameraController>(camera_p, "camera_p").setEnabled(false);
    view.ready_num = true;
    view.mouser_Y = true;
    btn_F->setActive(true);
    btn_R->setActive(true);
    ready_ok = true;
    btn_take->setActive(false);
    playPlayerState(pistolet ? "Pistol_ready_on" : "Avtomat_ready_on");
  }
}

void UIControl::FIRE() {
  Weapon& w = weaponInHand();
  if (online) {
    // Held fire with an empty magazine sends the empty click every frame.
    if (ready_ok && !play_animation && !play_animation_reload && w.currentBullets > 0)
      sendOnline("FireOnline", {0, pistolet});
    else if (w.currentBullets == 0 && !play_animation)
      sendOnline("FireOnline", {1, pistolet});
    return;
  }
  if (ready_ok && !play_animation && !play_animation_reload && w.currentBullets > 0) {
    shoot();
  } else if (w.currentBullets == 0 && !play_animation && pistolet) {
    playSlideClip("NoAmmo");  // an empty rifle stays silent
  }
}

void UIControl::shoot() {
  Weapon& w = weaponInHand();
  // The cooldown, sound and states happen even when the gun's own rate gate refuses the
  // shot; the scene keeps each gun's fireRate within the hub's cooldown.
  play_animation = true;
  playSound(use_sound_fire);
  if (pistolet) {
    playPlayerState("Pistol_ready_fire");
    playSlideClip("fire");
  } else {
    playPlayerState("Avtomat_ready_fire");
  }
  w.Fire(0);
  refreshAmmoText();
}

void UIControl::fire_nows() { fire_now = true; }
void UIControl::fire_stop() { fire_now = false; }

void UIControl::RELOAD() {
  if (!ready_ok || play_animation_reload) return;  // the gun is not looked at while lowered
  Weapon& w = weaponInHand();
  if (w.bulletsLeft <= 0) return;
  if (online) {
    sendOnline("RELOADOnline", {});
    return;
  }
  reloadGun();
}

void UIControl::reloadGun() {
  Weapon& w = weaponInHand();
  btn_ready->setActive(false);
  btn_F->setActive(false);
  btn_R->setActive(false);
  play_animation_reload = true;
  playSound(2);
  if (pistolet) {
    playPlayerState("Pistol_ready_reload");
    playSlideClip("reload");
  } else {
    playPlayerState("Avtomat_ready_reload");
  }
  // The rounds move at once; the wait only holds the buttons back. A magazine filled past its
  // size (set by hand) is trimmed back to it, the surplus going to the reserve.
  // A copy of another player's gun may have drifted to an empty reserve: it moves nothing.
  if (w.bulletsLeft > 0) {
    const int n = std::min(w.bulletsLeft, w.bulletsPerMag - w.currentBullets);
    w.bulletsLeft -= n;
    w.currentBullets += n;
  }
  refreshAmmoText();
  fire_now = false;
}

void UIControl::RUN() {
  if (online) {
    sendOnline("RUNOnline", {ready_ok, pistolet});
    return;
  }
  if (ready_ok) return;
  runStance();
}

void UIControl::runStance() {
  auto& move = componentOn<MoveController>(player, "player");
  ready_ok = true;
  move.begin_now = true;
  playPlayerState(pistolet ? "Walking_run" : "Vintovla_run_02");
  move.moveSpeed = 10;
  move.run->setActive(false);
  btn_ready->setActive(false);
  btn_R->setActive(false);
}

void UIControl::switchweapon() {
  if (online) {
    sendOnline("switchweaponOnline", {Switch_weapon});
    return;
  }
  btn_switch->setActive(false);
  btn_ready->setActive(false);
  btn_F->setActive(false);
  btn_R->setActive(false);
  play_animation_switch = true;
  playSound(6);
  // The guns themselves change when the switch wait ends; the timer is shared and not reset.
  if (Switch_weapon) {
    playPlayerState("Pistol_edisabled");
    speed_fire = speed_fire_avtovat;
    use_sound_fire = sound_avtomat;
    pistolet = false;
  } else {
    playPlayerState("Avtomat_disabled");
    speed_fire = speed_fire_pistol;
    use_sound_fire = sound_pistol;
    pistolet = true;
  }
}

void UIControl::PainSound() { SoundEffects->PlayOneShot(SoundsPain[world().random().range(0, 2)]); }

void UIControl::Start_now_anim() { playPlayerState(pistolet ? "Pistol_wait" : "Avtomat_wait"); }

// ---- the frame

void UIControl::Update() {
  // Another player's copy of the hub never runs its frame: its waits are set by the remote
  // calls and never end, and its buttons are not shown.
  if (online && !ownedHere()) return;
  // The generators' group may come after this player (its creation is the master's).
  if (online && !ready_generate_Online) findSharedProgress();
  switchWait();
  wakeUpWait();
  if (start_game_now) time_game += world().deltaTime();
  if (fire_now) FIRE();
  generatorCountdown();
  fireCooldown();
  reloadWait();
  followCamera();
}

void UIControl::switchWait() {
  if (!play_animation_switch) return;
  time_animation += world().deltaTime();
  const bool alive = playerAlive();
  if (time_animation >= kRifleArrives && Switch_weapon) {
    if (avtomat) {
      avtomat->setActive(true);
      pistol->setActive(false);
      Switch_weapon = false;
      weapon_berreta = avtomat.get();
    } else {
      // No rifle was chosen: the switch ends with the pistol still in hand.
      pistolet = true;
      speed_fire = speed_fire_pistol;
      use_sound_fire = sound_pistol;
      weapon_berreta = pistol.get();
    }
    play_animation_switch = false;
    time_animation = 0;
    // A player who died during the wait gets no controls back on the death screen.
    if (alive) {
      btn_switch->setActive(true);
      btn_ready->setActive(true);
    }
  }
  if (time_animation >= kPistolArrives && !Switch_weapon) {
    pistol->setActive(true);
    if (avtomat) avtomat->setActive(false);  // a switch without a chosen rifle brings the pistol back
    Switch_weapon = true;
    play_animation_switch = false;
    time_animation = 0;
    weapon_berreta = pistol.get();
    if (alive) {
      btn_switch->setActive(true);
      btn_ready->setActive(true);
    }
  }
}

// The squad-mate wake-up wait is with the take button (UIControlTake.cpp).

void UIControl::generatorCountdown() { runGeneratorCountdown(*this); }

void UIControl::fireCooldown() {
  if (!play_animation) return;
  time_animation += world().deltaTime();
  if (time_animation >= speed_fire) {
    time_animation = 0;
    play_animation = false;
  }
}

void UIControl::reloadWait() {
  if (!play_animation_reload) return;
  time_animation += world().deltaTime();
  if (time_animation >= kReloadWait) {
    time_animation = 0;
    play_animation_reload = false;
    if (playerAlive()) {
      btn_ready->setActive(true);
      btn_F->setActive(true);
      btn_R->setActive(true);
    }
  }
}

void UIControl::followCamera() {
  Transform& anchor = ready_ok ? *Target : *Target_back;
  Player_Camera->setPosition(
      Vec3::lerp(Player_Camera->position(), anchor.position(), world().deltaTime() * kCameraFollow));
}

}  // namespace outpost
