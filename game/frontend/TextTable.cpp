#include "game/frontend/TextTable.h"

#include <stdexcept>

#include "engine/ui/Graphic.h"

namespace outpost {

std::string textRow(const GameObject* language, int row) {
  if (!language) throw MissingReference("the Language object is empty");
  Component* table = language->getComponent("Language");
  if (!table) throw MissingReference(language->path() + " has no Language");
  const FieldInfo* field = table->typeInfo().findField("text");
  if (!field) throw MissingReference(language->path() + ": Language has no text table");
  const Json rows = field->get(*table);
  if (!rows.is_array() || row < 0 || size_t(row) >= rows.size() || !rows[size_t(row)].is_string())
    throw std::out_of_range("row " + std::to_string(row) + " is not in the text table of " + language->path());
  return rows[size_t(row)].get<std::string>();
}

Text& uiText(const GameObject* o, const char* what) {
  if (!o) throw MissingReference(std::string(what) + " is empty");
  Text* t = o->getComponent<Text>();
  if (!t) throw MissingReference(o->path() + " has no Text");
  return *t;
}

}  // namespace outpost
