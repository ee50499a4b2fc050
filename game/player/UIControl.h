#pragma once
// UIControl: the player hub. It holds the stance (weapon lowered, aiming, running), fires,
// reloads and switches weapons, keeps the on-screen buttons and the ammunition counter in
// step with the stance, and carries the player's health, counters and play time, which most
// other behaviours read and write directly.
//
// The three waits (fire cooldown, reload, weapon switch) share one timer, `time_animation`:
// while two run at once the timer grows once for each, and the first to end resets it for the
// others. This is the hub's defined behaviour, not an accident: keep it.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Graphic.h"
#include "net/NetworkView.h"

namespace outpost {

class AudioSource;
class Weapon;

class UIControl : public Behaviour, public net::StreamObserver {
  OUTPOST_COMPONENT(UIControl, Behaviour)
 public:
  // ---- scene references
  Ref<GameObject> player;
  Ref<GameObject> btn_ready, btn_F, btn_R, btn_switch, btn_take, btn_cal;
  Ref<GameObject> btn_D, btnDie, DeadPause;
  Ref<GameObject> Pause, Btn_continue, text_pause, LANG;
  Ref<GameObject> camera_p;
  Ref<GameObject> CameraPlayer;
  Ref<Transform> Player_Camera, Target, Target_back;
  Ref<GameObject> weapon_berreta, pistol, avtomat, berreta_top;
  Ref<GameObject> Aim, Pulse;
  Ref<GameObject> J_pulse, M_pulse, D_pulse;
  Ref<Text> Ammo, G_text, generate_time_text, text_mission;
  Ref<GameObject> Button_AIComand;
  SpriteRef AI_01, AI_02;
  List<AudioClipRef> Sounds;
  Ref<AudioSource> SoundEffects;
  List<AudioClipRef> SoundsPain;

  // ---- weapon settings
  bool pistolet = true;
  float speed_fire = 1.0f;
  float speed_fire_pistol = 1.0f;
  float speed_fire_avtovat = 1.0f;
  int use_sound_fire = 1;
  int sound_pistol = 1;
  int sound_avtomat = 3;
  float level_now = 0;

  // ---- stance and timers
  bool ready_ok = false;
  bool play_animation = false;
  bool play_animation_reload = false;
  bool play_animation_switch = false;
  bool Switch_weapon = false;
  bool fire_now = false;
  float time_animation = 0;

  // ---- counters and values kept for other behaviours
  float heath = 100;
  bool start_game_now = false;
  float time_game = 0;
  int CountKill = 0;
  int CountMonsters = 0;
  int CountMonsters_2 = 0;

  // pickups, revive and squad orders
  int take_now = 0;
  std::string Ammo_name;
  bool wake_up = false;
  float time_wake_up = 0;
  bool Comand = false;

  // generator countdown
  int ready_generate = 0;
  bool generate_complete = false;
  float gererate_time = 300;

  // pause and the networked session
  std::string NamePause;
  bool online = false;
  bool MyPlayer = false;
  int show = 0;
  int generator_number = 0;
  Ref<GameObject> ready_generate_Online;

  // ---- stance operations
  void READY(std::string anim);
  void FIRE();
  void fire_nows();
  void fire_stop();
  void RELOAD();
  void RUN();
  void switchweapon();
  void PainSound();
  void Start_now_anim();

  // ---- pickups and squad (UIControlTake.cpp)
  void take();
  void Cancel();
  void AIComand();

  // ---- pause, death and restart (UIControlPause.cpp)
  void PauseGame();
  void ContinueGame();
  void ReloadGame();
  void ReGame();
  // The player's death state: shared by the water volume and the monsters' blows.
  void DeathState();

  // ---- the networked session (UIControlOnline.cpp). With `online` set the stance operations
  // above send their remote call to every copy of this hub, the sender's included, and the
  // receivers below carry the stance out on each copy.
  void switchweapon_2(bool switches);
  void ReloadGameAll();
  void ContinueGameOnline2();
  void PauseGameOnline2();
  // Remote calls (owner-only).
  void ReadyOnline(bool ready_ok2);
  void FireOnline(int sel, bool pistolet2);
  void RELOADOnline();
  void RUNOnline(bool ready_ok2, bool pistolet2);
  void switchweaponOnline(bool Switch_weapon2);
  void switchweaponOnline_2(bool Switch_weapon2);
  void CancelOnline(bool pistolet2);
  void takeOnline(int takenow, bool pistolet2);
  void PauseGameOnline(std::string NamePause_ok);
  void ContinueGameOnline();
  void ReloadGameAllOnline();
  // This copy belongs to the device's own player (true for a hub that is not networked).
  bool ownedHere() const;

  void Start() override;
  void Update() override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

  // The Weapon on `weapon_berreta` (the gun in hand); throws MissingReference without one.
  Weapon& weaponInHand() const;
  // Sets `Ammo` to "<magazine> / <reserve>" of the gun in hand, in a warning colour while
  // the magazine is empty.
  void refreshAmmoText();
  static constexpr Color kEmptyMagazineColour{1.0f, 0.28f, 0.2f, 1.0f};
  // Plays Sounds[index] as a one-shot on SoundEffects.
  void playSound(int index);
  // False once the death state has run: the waits then end without bringing controls back.
  bool playerAlive() const;
  // Plays a state on the player's animation state machine.
  void playPlayerState(const std::string& state);

 private:
  // The single-player bodies, shared with the receivers of the networked calls.
  void readyStance();
  void shoot();
  void reloadGun();
  void runStance();
  void playSlideClip(const char* clip);
  // Sends a remote call through this hub's network view (run here alone without one).
  void sendOnline(const std::string& op, std::vector<Json> args);
  // Leaves the room and goes back to scene 0, time running.
  void leaveToMenu();
  // ready_generate_Online: the child "Settings" of the first object tagged "Generator".
  void findSharedProgress();
  // Working at a generator station starts (walking and look stop) and ends (UIControlTake.cpp).
  void beginStationWork();
  void endStationWork();
  void switchWait();
  // The squad-mate wake-up wait of a revive (UIControlTake.cpp).
  void wakeUpWait();
  // The generators' restoration countdown (game/mission/Countdown.cpp).
  void generatorCountdown();
  // Removes the box named by Ammo_name only when `removeBox`.
  void takeAmmo(bool removeBox = true);
  void fireCooldown();
  void reloadWait();
  void followCamera();

  Color ammoColour_;  // the counter's own colour, as the scene gave it
  bool ammoColourKept_ = false;
};

}  // namespace outpost
