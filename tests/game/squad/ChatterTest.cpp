// Squad chatter: the first remark 1 s after the start for 10 s, then the name alone for a whole
// random 20 to 59 s, later remarks from rows 1 to 9; the four languages' tables; the line
// always turned to read from the player's camera.
#include "engine/present/RenderComponents.h"
#include "game/squad/ShowDescription.h"
#include "game/squad/SquadRemarks.h"
#include "tests/game/monsters/MonsterFixture.h"

namespace outpost::test {
namespace {

class Chatter : public MonsterLevel {
 protected:
  void loadLine(int te, int first, const std::string& lang) {
    load(R"({"name": "Line", "position": [4, 2, 10], "components": [{"type": "TextMesh", "text": "scene text"},
         {"type": "ShowDescription", "te": )" +
         std::to_string(te) + R"(, "j": )" + std::to_string(first) + R"(, "m": )" + std::to_string(first) +
         R"(, "d": )" + std::to_string(first) + "}]}");
    world->prefs().setString("Lang", lang);
  }
  std::string text() const { return obj("/Line").getComponent<TextMesh>()->text; }
  ShowDescription& line() const { return *obj("/Line").getComponent<ShowDescription>(); }
};

TEST_F(Chatter, FirstRemarkAfterASecondForTenThenTheNameUntilADrawnPause) {
  struct Case {
    int te;
    const char* name;
    int row;
  };
  for (Case c : {Case{1, "-JOHN-", 0}, Case{2, "-MIKE-", 10}, Case{3, "-DONI-", 4}}) {
    SCOPED_TRACE(c.name);
    loadLine(c.te, c.row, "EN");
    const float dt = 0.25f;  // exact in binary: the windows end on known frames
    step(3, dt);
    EXPECT_EQ(text(), "scene text");  // before the first remark the scene's text stays
    step(1, dt);
    const auto& table = c.te == 1 ? line().John_text : c.te == 2 ? line().Mike_text : line().Doni_text;
    const std::string first = std::string(c.name) + "\n" + table.at(c.row);
    EXPECT_EQ(text(), first);
    step(39, dt);  // 10.75 s on the clock: still speaking
    EXPECT_EQ(text(), first);

    Random next = world->random();
    const int pause = next.range(20, 59), row = next.range(1, 9);
    step(1, dt);  // 11 s: the name alone, the clock restarts
    EXPECT_EQ(text(), c.name);
    EXPECT_EQ(line().now_time, 0);
    EXPECT_EQ(line().time_dialog, pause);
    EXPECT_EQ(c.te == 1 ? line().j : c.te == 2 ? line().m : line().d, row);
    step(pause * 4 - 1, dt);
    EXPECT_EQ(text(), c.name);
    step(1, dt);
    EXPECT_EQ(text(), std::string(c.name) + "\n" + table.at(row));
  }
}

TEST_F(Chatter, EveryLanguageFillsTwelveRowsAndAnUnknownOneNone) {
  for (const char* lang : {"EN", "RU", "JP", "KR"}) {
    SCOPED_TRACE(lang);
    loadLine(2, 0, lang);
    step(1, 0.25f);
    const ShowDescription& s = line();
    const SquadRemarks en = squadRemarks("EN");
    for (auto [table, english] : {std::pair{&s.John_text, en.john}, {&s.Mike_text, en.mike}, {&s.Doni_text, en.doni}}) {
      ASSERT_EQ(table->size(), 12u);
      EXPECT_EQ(table->at(11), "");
      for (int r = 0; r < 11; ++r) {
        EXPECT_FALSE(table->at(r).empty()) << r;
        // Translated row for row, but for Doni's two rows that read the same everywhere.
        const bool same = table == &s.Doni_text && (r == 6 || r == 9);
        if (std::string(lang) != "EN") {
          EXPECT_EQ(table->at(r) == (*english)[r], same) << r;
        }
      }
    }
    EXPECT_EQ(s.Doni_text.at(6), "(>_<)");
    EXPECT_EQ(s.Doni_text.at(9), "Mike !!!");
  }
  EXPECT_EQ(std::string((*squadRemarks("JP").doni)[7]), "Mike 集まる！");

  // Any other code leaves the tables empty and shows no remark; the name still follows it.
  loadLine(2, 0, "DE");
  step(8, 0.25f);
  EXPECT_TRUE(line().Mike_text.empty());
  EXPECT_EQ(text(), "scene text");
  step(40, 0.25f);
  EXPECT_EQ(text(), "-MIKE-");
}

TEST_F(Chatter, TheLineTurnsToReadFromTheCameraWhoeverSpeaks) {
  for (int te : {1, 7}) {
    SCOPED_TRACE(te);
    loadLine(te, 0, "EN");
    obj("/Player").transform().setPosition({-6, 1, -3});
    step(1, 0.25f);
    const Vec3 fromCamera = obj("/Line").transform().position() - obj("/Player/Camera/Main Camera").transform().position();
    // The text's forward axis points away from the camera, upright.
    EXPECT_NEAR(Vec3::dot(obj("/Line").transform().forward(), fromCamera.normalized()), 1, 1e-4);
    EXPECT_NEAR(obj("/Line").transform().right().y, 0, 1e-4);
    if (te == 7) {
      step(8, 0.25f);
      EXPECT_EQ(text(), "scene text");
    }
  }
}

}  // namespace
}  // namespace outpost::test
