/*
 * Gives the menu code checked access to table rows and UI texts, so that callers get a usable
 * result or an exception, never a null to test.
 */
#include "game/frontend/TextTable.h"

#include "engine/ui/Graphic.h"
#include "game/frontend/Language.h"
#include "game/player/Lookup.h"

namespace outpost {

std::string textRow(const GameObject* language, int row) {
  // The cast is needed because Language::row may build the table first.
  return componentOn<Language>(const_cast<GameObject*>(language), "the Language object").row(row);
}

Text& uiText(const GameObject* o, const char* what) {
  if (!o) throw MissingReference(std::string(what) + " is empty");
  Text* t = o->getComponent<Text>();
  if (!t) throw MissingReference(o->path() + " has no Text");
  return *t;
}

}  // namespace outpost
