// The localised text table: its rows in every language, the choice by the "Lang" preference,
// the main menu's labels and the Lang_text labels.
#include <gtest/gtest.h>

#include <regex>

#include "engine/scene/SceneLoader.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/Language.h"
#include "game/frontend/LanguageTable.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {
namespace {

// Codes are matched exactly, capitals included. The loops over all languages walk this list, so a
// language's rows are covered by them once its code stands here.
const char* const kCodes[] = {"EN", "RU", "JP", "KR"};

// Copies a language's rows into strings so that they compare by content. A null row becomes
// "<missing>", because building a std::string from a null pointer is undefined. The code must have
// a table, since the result of languageRows is dereferenced unchecked.
std::vector<std::string> tableOf(const std::string& code) {
  std::vector<std::string> out;
  for (const char* r : *languageRows(code)) out.emplace_back(r ? r : "<missing>");
  return out;
}

TEST(LanguageTable, EveryLanguageFillsRowsZeroToFiftyOne) {
  for (const char* code : kCodes) {
    // ASSERT rather than EXPECT: it leaves the test before tableOf would dereference a null table.
    ASSERT_NE(languageRows(code), nullptr) << code;
    const auto rows = tableOf(code);
    for (int r = 0; r < kTranslatedRows; ++r) EXPECT_FALSE(rows[size_t(r)].empty()) << code << " row " << r;
  }
  // The lookup itself has no fallback. An unknown code and a lower-case one both give null, and it
  // is left to the caller to choose another table.
  EXPECT_EQ(languageRows("DE"), nullptr);
  EXPECT_EQ(languageRows("en"), nullptr);
}

// The comparison is byte for byte, so leading and trailing blanks count, and the non-ASCII text
// here must be encoded the same way as the table's.
TEST(LanguageTable, QuotedRowsAreExactBlanksAndBreaksIncluded) {
  struct Row {
    const char* code;
    int row;
    const char* text;
  } rows[] = {
      {"EN", 0, "No electricity - no connection. It is necessary to find and restore the operation of generators."},
      {"EN", 4, "Operation Code: 936"},
      {"EN", 7, "Play"},
      {"EN", 23, "Main menu"},
      {"EN", 25, "save"},
      {"EN", 27, "Want to continue the game? - Vote in the app store."},
      {"EN", 34, " Damage: 10 - 30 \n Ammo: 75 \n Rate of fire: 0.45"},
      {"EN", 38, "Need to kill "},
      {"EN", 39, " monsters"},
      {"EN", 41, " Damage: 5 - 25 \n Ammo: 150 \n Rate of fire: 0.10"},
      {"EN", 43, " Helicopter: I can\u2019t land while this huge creature is nearby."},
      {"EN", 46, " Damage: 80 - 100 \n Ammo: 35 \n Rate of fire: 0.70"},
      {"EN", 49, "PAUSE\n(waiting for the player)"},
      {"EN", 51, "The maximum limit of players on the server has been reached"},
      {"RU", 4, "Код операции: 936"},
      {"RU", 7, "Играть"},
      {"RU", 34, " Урон: 10 - 30 \n Патронов: 75 \n Скорострельность: 0.45"},
      {"RU", 38, "Нужно убить "},
      {"RU", 39, " монстров"},
      {"RU", 48, "Пауза"},
      {"RU", 49, "Пауза\n(жду игрока)"},
      {"RU", 51, "Достигнут максимальный лимит игроков на сервере"},
      {"JP", 4, "オペレーションコード：936"},
      {"JP", 34, " ダメージ: 10 - 30 \n 弾薬: 75 \n 発射速度: 0.45"},
      {"JP", 38, "殺す必要がある "},
      {"JP", 39, " モンスター"},
      {"JP", 48, "一時停止"},
      {"JP", 49, "一時停止\n（プレイヤーを待っています）"},
      {"JP", 51, "サーバー上のプレーヤーの上限に達しました"},
      {"KR", 4, "작동 코드 : 936"},
      {"KR", 34, " 피해: 10 - 30 \n 탄약: 75 \n 발사 속도: 0.45"},
      {"KR", 38, "죽일 필요가있다 "},
      {"KR", 39, " 괴물"},
      {"KR", 48, "일시 중지"},
      {"KR", 49, "일시 중지 (플레이어 대기 중)"},
      {"KR", 51, "서버의 최대 플레이어 제한에 도달했습니다."},
  };
  for (const auto& r : rows) EXPECT_EQ(tableOf(r.code)[size_t(r.row)], r.text) << r.code << " row " << r.row;
}

// Every language keeps the English weapon rows' numbers in three lines, and the story rows
// name the anomaly.
TEST(LanguageTable, WeaponRowsKeepTheirNumbersAndStoryRowsNameTheAnomaly) {
  // The optional fraction keeps a decimal together: row 34 in English gives 10, 30, 75 and 0.45,
  // not 0 and 45 apart. The regex needs a name of its own because the iterator below keeps a
  // pointer to it.
  const std::regex number(R"(\d+(\.\d+)?)");
  auto numbers = [&](const std::string& s) {
    std::vector<std::string> out;
    // The default-constructed `end` is the end marker that a finished regex iterator compares
    // equal to.
    for (std::sregex_iterator it(s.begin(), s.end(), number), end; it != end; ++it) out.push_back(it->str());
    return out;
  };
  const auto en = tableOf("EN");
  for (const char* code : kCodes) {
    const auto rows = tableOf(code);
    for (int r : {34, 35, 36, 40, 41, 42, 46}) {
      const std::string& t = rows[size_t(r)];
      // Vectors compare in order, so a translation must name damage, ammo and rate of fire in the
      // English order. For "EN" this compares the row with itself; the quoted rows above pin the
      // English values of 34, 41 and 46.
      EXPECT_EQ(numbers(t), numbers(en[size_t(r)])) << code << " row " << r;
      EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 2) << code << " row " << r;
    }
    for (int r : {1, 5, 20, 26}) EXPECT_NE(rows[size_t(r)].find("ORV-617"), std::string::npos) << code << " row " << r;
    // The pause row breaks after the word for PAUSE, except in Korean, which keeps one line.
    const std::string& pause = rows[49];
    // The conversion to std::string matters: == on two char pointers would compare addresses, not
    // letters.
    if (std::string(code) == "KR")
      EXPECT_EQ(pause.find('\n'), std::string::npos);
    else
      EXPECT_EQ(pause.substr(0, pause.find('\n')), rows[48]) << code;
    // The kill count is put between rows 38 and 39 without any separator, so the blanks around it
    // must come from the rows themselves. The English sentence below shows the joined result.
    EXPECT_EQ(rows[38].back(), ' ') << code;
    EXPECT_EQ(rows[39].front(), ' ') << code;
  }
  EXPECT_EQ(en[38] + "12 / 100" + en[39], "Need to kill 12 / 100 monsters");
}

// A scene with the object "Language", its `die` label, an optional main menu and labels.
class LanguageScene : public ::testing::Test {
 protected:
  // Builds a new world, stores the preference, loads the scene and runs one frame, in that order,
  // so that the preference is there when the components start. `extraObjects` is pasted in front
  // of the other objects and must end with a comma; `sceneTable` is a complete JSON array. The
  // ASSERT in here leaves this helper, not the test that called it.
  void load(const std::string& extraObjects = "", bool online = false, const std::string& sceneTable = "") {
    w = makeWorld();
    // An unset `lang` leaves the key out of the store, which is a different case from a stored
    // empty string. Tests set it before they call load().
    if (lang) w->prefs().setString("Lang", *lang);
    // Without a scene table the "text" field is left out altogether rather than written as an
    // empty list.
    const std::string table = sceneTable.empty() ? "" : R"(, "text": )" + sceneTable;
    const std::string json =
        R"({"format": 1, "name": "lang", "objects": [)" + extraObjects +
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)"
        R"({"name": "DieLabel", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},)"
        R"({"name": "Language", "components": [{"type": "Language", "die": "/Canvas/DieLabel", "online": )" +
        std::string(online ? "true" : "false") + table + "}]}]}";
    SceneResult r = w->require<SceneLoader>().loadFromString(json, "lang");
    ASSERT_TRUE(r.ok) << r.error;
    w->step(1.0f / 60);
  }
  Language& language() { return *w->findPath("/Language")->getComponent<Language>(); }
  // The object and its Text must exist, as neither pointer is checked.
  std::string textAt(const std::string& path) { return w->findPath(path)->getComponent<Text>()->text; }
  // Counts log entries, not occurrences: an entry that contains the fragment twice still adds one.
  int warningsAbout(const std::string& what) {
    int n = 0;
    for (const auto& e : w->log().entries()) n += e.text.find(what) != std::string::npos;
    return n;
  }
  std::optional<std::string> lang;
  std::unique_ptr<World> w;
};

// A missing preference and an empty one both end as "EN", and the choice is written back to the
// store. The other codes are kept as they were.
TEST_F(LanguageScene, PreferenceChoosesTheTableAndAMissingOneBecomesEnglish) {
  struct Case {
    std::optional<std::string> stored;
    const char* written;
    const char* row7;
  } cases[] = {{std::nullopt, "EN", "Play"}, {"", "EN", "Play"}, {"RU", "RU", "Играть"},
               {"JP", "JP", "プレイ"},     {"KR", "KR", "플레이"}};
  for (const auto& c : cases) {
    lang = c.stored;
    load();
    EXPECT_EQ(w->prefs().getString("Lang"), c.written);
    ASSERT_EQ(language().text.size(), size_t(kLanguageRows));
    EXPECT_EQ(language().text[7], c.row7);
    // The list is longer than its filled rows: row 51 is the last with text, and row 52 exists but
    // is blank.
    EXPECT_EQ(language().text[52], "");
    // The `die` label takes row 23, which is "Main menu" in English.
    EXPECT_EQ(textAt("/Canvas/DieLabel"), language().text[23]);
  }
}

// Just the missing or empty preference turns into English. An unknown code stays in the store as
// it is, and the rows written in the scene stay in use.
TEST_F(LanguageScene, AnUnknownCodeKeepsTheScenesOwnTable) {
  lang = "DE";
  load("", false, R"(["Null", "Eins", "Zwei"])");
  EXPECT_EQ(w->prefs().getString("Lang"), "DE");
  EXPECT_EQ(language().text, (List<std::string>{"Null", "Eins", "Zwei"}));
  // Its table has no row 23: the label stays empty and the gap is logged, nothing throws.
  EXPECT_EQ(textAt("/Canvas/DieLabel"), "");
  EXPECT_EQ(warningsAbout("no row 23"), 1);
}

// A fragment for load(), hence the comma at its end. It holds five of the labels the main menu
// looks for and leaves out others, such as the one under SETTINGS, so that the warnings can be
// counted too.
const char* kMenu =
    R"({"name": "UI_MENU", "components": [{"type": "Canvas"}], "children": [)"
    R"({"name": "MainMenu", "components": [{"type": "RectTransform"}], "children": [)"
    R"({"name": "Play", "components": [{"type": "RectTransform"}], "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},)"
    R"({"name": "QUIT", "components": [{"type": "RectTransform"}], "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]},)"
    R"({"name": "Settings_ok", "components": [{"type": "RectTransform"}], "children": [)"
    R"({"name": "graphics quality", "components": [{"type": "RectTransform"}, {"type": "Text"}]},)"
    R"({"name": "Hight", "components": [{"type": "RectTransform"}], "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},)"
    R"({"name": "Toggle", "components": [{"type": "RectTransform"}], "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]}]},)";

TEST_F(LanguageScene, MainMenuLabelsAreSetAndTheSettingsPanelHidden) {
  lang = "RU";
  load(kMenu);
  const auto ru = tableOf("RU");
  struct Label {
    const char* path;
    int row;
  } labels[] = {{"/UI_MENU/MainMenu/Play/Text", 7},
                {"/UI_MENU/MainMenu/QUIT/Text", 10},
                {"/UI_MENU/Settings_ok/graphics quality", 12},
                {"/UI_MENU/Settings_ok/Hight/Text", 15},
                {"/UI_MENU/Settings_ok/Toggle/Label", 29}};
  for (const auto& l : labels) EXPECT_EQ(textAt(l.path), ru[size_t(l.row)]) << l.path;
  // Hiding the panel does not keep its labels from being filled: the loop above read them by path
  // while the panel was already inactive.
  EXPECT_FALSE(w->findPath("/UI_MENU/Settings_ok")->activeSelf());
  // The labels this menu lacks are logged one by one; the others were still set.
  EXPECT_EQ(warningsAbout("no menu label"), 7);
  EXPECT_EQ(warningsAbout("UI_MENU/MainMenu/SETTINGS/Text"), 1);
}

// The menu is in the scene on purpose, so an empty Play label shows that it was skipped, not that
// it was absent. The `die` label does not depend on the flag and still gets its row.
TEST_F(LanguageScene, TheNetworkedLevelLeavesTheMenuAlone) {
  lang = "EN";
  load(kMenu, true);
  EXPECT_EQ(textAt("/UI_MENU/MainMenu/Play/Text"), "");
  EXPECT_TRUE(w->findPath("/UI_MENU/Settings_ok")->activeSelf());
  EXPECT_EQ(warningsAbout("no menu label") + warningsAbout("no settings panel"), 0);
  EXPECT_EQ(textAt("/Canvas/DieLabel"), "Main menu");
}

TEST_F(LanguageScene, LabelsShowTheirRowOfTheBuiltTableWhereverTheyStandInTheScene) {
  lang = "JP";
  // One label ahead of the object "Language" in the scene, one after it.
  const std::string early =
      R"({"name": "Early", "components": [{"type": "Canvas"}, {"type": "Text"}, {"type": "Lang_text", "text": 8}]},)";
  // "Early" stands before "Language" in the scene, so its label has to come out right although the
  // object that builds the table is listed later.
  load(early);
  const auto jp = tableOf("JP");
  EXPECT_EQ(textAt("/Early"), jp[8]);
  GameObject* late = w->instantiate(*w->findPath("/Early"));
  // The copy starts with row 8 like its source. Its row is changed to 48 through the type
  // information before the next step, so the first frame of the copy already sees 48.
  late->getComponent("Lang_text")->typeInfo().findField("text")->set(*late->getComponent("Lang_text"), Json(48),
                                                                       LoadContext(*w, late));
  w->step(1.0f / 60);
  EXPECT_EQ(late->getComponent<Text>()->text, "一時停止");
}

}  // namespace
}  // namespace outpost::test
