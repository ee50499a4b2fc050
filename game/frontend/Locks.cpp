/*
 * Each behaviour here reads the stored preferences once, in Start, and either destroys its own
 * object or writes its text; progress stored afterwards shows only when a new instance starts.
 */
#include "game/frontend/Locks.h"

#include <string>

#include "engine/ui/Graphic.h"
#include "game/frontend/TextTable.h"

namespace outpost {

namespace {
constexpr int kNeedToKillRow = 38;
constexpr int kMonstersRow = 39;
}  // namespace

void LockMenu::reflect(TypeBuilder<LockMenu>& b) { b.field("level", &LockMenu::level); }
void DeleteLock::reflect(TypeBuilder<DeleteLock>& b) { b.field("kill", &DeleteLock::kill); }
void Menu_All_Kill::reflect(TypeBuilder<Menu_All_Kill>& b) { b.field("kill", &Menu_All_Kill::kill); }

void LockMenu::Start() {
  const int complite = world().prefs().getInt("Complite");
  // A stored 1 removes the lock of level 1 only, a stored 2 removes both; a lock with another
  // `level` stays.
  if ((complite > 0 && level == 1) || (complite > 1 && level == 2)) world().destroy(&gameObject());
}

void DeleteLock::Start() {
  if (world().prefs().getInt("Kill") >= kill) world().destroy(&gameObject());
}

void Menu_All_Kill::Start() {
  const GameObject* language = world().find("Language");
  // With 12 stored and `kill` at 30 the middle reads "12 / 30"; spaces around it must come from
  // the two rows.
  uiText(&gameObject(), "the lock's text").text = textRow(language, kNeedToKillRow) +
                                                  std::to_string(world().prefs().getInt("Kill")) + " / " +
                                                  std::to_string(kill) + textRow(language, kMonstersRow);
}

}  // namespace outpost
