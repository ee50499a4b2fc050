/*
 * Fills a TypeRegistry with the game's behaviour types and hands out one shared, read-only
 * registry that joins them with the engine's and the networking types. registerGameTypes only adds
 * to the registry it is given, so it can be combined with other registration functions.
 * productTypes does that combining on its first call and returns the same object on later ones. A
 * World takes the registry when it is constructed, as makeWorld does, and code can read it back
 * through types().
 */
#include "game/GameTypes.h"

#include "engine/Engine.h"
#include "game/frontend/Lang_text.h"
#include "game/frontend/Language.h"
#include "game/mission/generate.h"
#include "game/mission/Settings_Generators.h"
#include "game/frontend/FogToggle.h"
#include "game/frontend/Locks.h"
#include "game/frontend/Log.h"
#include "game/frontend/LookCamera.h"
#include "game/frontend/MainMenu.h"
#include "game/helpers/FreeCamera.h"
#include "game/helpers/WaterScroll.h"
#include "game/mission/Final.h"
#include "game/mission/Mission.h"
#include "game/mission/Mission_end.h"
#include "game/mission/holicopter.h"
#include "game/interaction/ActiveItem.h"
#include "game/interaction/ActiveObject.h"
#include "game/interaction/ActiveRecord.h"
#include "game/interaction/InventoryControl.h"
#include "game/interaction/ItemTypes.h"
#include "game/interaction/ModelRotation.h"
#include "game/interaction/PointerController.h"
#include "game/interaction/RecordEntry.h"
#include "game/interaction/RecordTypes.h"
#include "game/interaction/RegistryContol.h"
#include "game/monsters/EnemuCreate.h"
#include "game/monsters/Monster.h"
#include "game/monsters/MonsterAttack.h"
#include "game/monsters/EnemuCreateOnline.h"
#include "game/monsters/MonsterAttackOnline.h"
#include "game/monsters/MonsterOnline.h"
#include "game/monsters/SoundMonster.h"
#include "game/movement/MoveController.h"
#include "game/movement/MoveJoystick.h"
#include "game/movement/PlayerCameraController.h"
#include "game/movement/ViewController.h"
#include "game/player/AddAmmo.h"
#include "game/movement/Shagi_derevo.h"
#include "game/movement/shagi.h"
#include "game/player/HeathController.h"
#include "game/player/ShotAim.h"
#include "game/player/UIControl.h"
#include "game/player/WaterDie.h"
#include "game/player/Weapon.h"
#include "game/player/WeaponSway.h"
#include "game/squad/AIMain.h"
#include "game/squad/AIPos.h"
#include "game/squad/ShowDescription.h"
#include "game/multiplayer/GameManagerConnect.h"
#include "game/multiplayer/MainMenuMultuplayeers.h"
#include "game/multiplayer/WeaponReady.h"
#include "game/multiplayer/PauseDead.h"
#include "game/multiplayer/ShowDescriptionOnline.h"
#include "game/movement/MoveControllerOnline.h"
#include "game/movement/ViewControllerOnline.h"
#include "game/player/AddAmmoOnline.h"
#include "net/NetworkView.h"

namespace outpost {

// A new game behaviour needs both its include above and a line here to enter the table through
// this function. Some classes, such as PlayerListing and DeleteLock, have no include of their own
// name, so they come from a header named otherwise.
void registerGameTypes(TypeRegistry& r) {
  r.add<MoveController>();
  r.add<MoveJoystick>();
  r.add<ViewController>();
  r.add<PlayerCameraController>();
  r.add<Monster>();
  r.add<MonsterAttack>();
  r.add<EnemuCreate>();
  r.add<MonsterOnline>();
  r.add<MonsterAttackOnline>();
  r.add<EnemuCreateOnline>();
  r.add<SoundMonster>();
  r.add<water_die>();
  r.add<UIControl>();
  r.add<Weapon>();
  r.add<WeaponSway>();
  r.add<ShotAim>();
  r.add<HeathController>();
  r.add<AddAmmo>();
  r.add<generate>();
  r.add<Settings_Generators>();
  r.add<Language>();
  r.add<Lang_text>();
  r.add<Mission>();
  r.add<Mission_end>();
  r.add<Final>();
  r.add<holicopter>();
  r.add<MainMenu>();
  r.add<LookCamera>();
  // The qualifier matters: namespace outpost has a Log of its own, the one SqlitePreferences::open
  // takes, and a plain Log here would name that class instead of the behaviour.
  r.add<frontend::Log>();
  r.add<LockMenu>();
  r.add<DeleteLock>();
  r.add<Menu_All_Kill>();
  r.add<AIMain>();
  r.add<AIPos>();
  r.add<ShowDescription>();
  r.add<shagi>();
  r.add<Shagi_derevo>();
  r.add<MainMenuMultuplayeers>();
  r.add<PlayerListing>();
  r.add<GameManagerConnect>();
  r.add<WeaponReady>();
  r.add<MoveControllerOnline>();
  r.add<ViewControllerOnline>();
  r.add<AddAmmoOnline>();
  r.add<PauseDead>();
  r.add<ShowDescriptionOnline>();
  r.add<ShowDescriptionOnline_2>();
  r.add<FogToggle>();
  r.add<WaterScroll>();
  r.add<FreeCamera>();
  r.add<PointerController>();
  r.add<ActiveObject>();
  r.add<ItemTypes>();
  r.add<InventoryControl>();
  r.add<ActiveItem>();
  r.add<ModelRotation>();
  r.add<RecordTypes>();
  r.add<RegistryContol>();
  r.add<RecordEntry>();
  r.add<ActiveRecord>();
}

// The first call runs the registrations, and C++ makes concurrent first callers wait until they
// finish. Code run by a registration must not call this function, since re-entering the
// initialisation of a local static is undefined behaviour. The reference stays valid until static
// destruction.
const TypeRegistry& productTypes() {
  // Built once, then only read: type metadata is not per-device state.
  static const TypeRegistry types = [] {
    TypeRegistry r;
    registerEngineTypes(r);
    net::registerNetTypes(r);
    registerGameTypes(r);
    return r;
  }();
  return types;
}

}  // namespace outpost
