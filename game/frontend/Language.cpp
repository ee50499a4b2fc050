#include "game/frontend/Language.h"

#include "game/frontend/LanguageTable.h"

namespace outpost {

namespace {

struct MenuLabel {
  const char* path;
  int row;
};
// The main menu's labels in scene 0, by their paths from the scene root.
constexpr MenuLabel kMenuLabels[] = {
    {"UI_MENU/MainMenu/Play/Text", 7},           {"UI_MENU/MainMenu/SETTINGS/Text", 8},
    {"UI_MENU/MainMenu/DONATE/Text", 9},         {"UI_MENU/MainMenu/QUIT/Text", 10},
    {"UI_MENU/Settings_ok/View_speed", 11},      {"UI_MENU/Settings_ok/graphics quality", 12},
    {"UI_MENU/Settings_ok/Low/Text", 13},        {"UI_MENU/Settings_ok/Normal/Text", 14},
    {"UI_MENU/Settings_ok/Hight/Text", 15},      {"UI_MENU/Settings_ok/Save/Text", 25},
    {"UI_MENU/Settings_ok/Renderdistance", 28},  {"UI_MENU/Settings_ok/Toggle/Label", 29},
};
constexpr const char* kSettingsPanel = "UI_MENU/Settings_ok";
constexpr int kDieRow = 23;

}  // namespace

void Language::reflect(TypeBuilder<Language>& b) {
  b.field("text", &Language::text).field("die", &Language::die).field("online", &Language::online);
}

void Language::Start() {
  build();
  if (!online) labelMainMenu();
  if (die) die->text = row(kDieRow);  // the networked level labels no death menu of its own
}

void Language::build() {
  if (built_) return;
  built_ = true;
  Preferences& prefs = world().prefs();
  std::string code = prefs.getString("Lang");
  if (code.empty()) {
    code = "EN";
    prefs.setString("Lang", code);
  }
  if (const LanguageRows* rows = languageRows(code)) {
    List<std::string> table;
    table.reserve(kLanguageRows);
    for (const char* r : *rows) table.emplace_back(r);
    table.emplace_back();  // the last row is empty in every language
    text = std::move(table);
  }
}

std::string Language::row(int r) {
  build();
  if (r >= 0 && size_t(r) < text.size()) return text[size_t(r)];
  // A scene's own table may be shorter than the built one: its label stays empty.
  world().log().warning("Language: the table has no row " + std::to_string(r));
  return {};
}

void Language::labelMainMenu() {
  // Scenes without the menu (the arena, test scenes) lack these labels; each missing one is
  // logged and the others are still set.
  for (const MenuLabel& l : kMenuLabels) {
    GameObject* o = world().find(l.path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    if (!t) {
      world().log().warning(std::string("Language: no menu label '") + l.path + "'");
      continue;
    }
    t->text = row(l.row);
  }
  if (GameObject* panel = world().find(kSettingsPanel))
    panel->setActive(false);
  else
    world().log().warning(std::string("Language: no settings panel '") + kSettingsPanel + "'");
}

}  // namespace outpost
