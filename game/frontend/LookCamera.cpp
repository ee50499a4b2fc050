/*
 * Drives the whole intro from one clock, `time`: Update adds the frame's time and derives the
 * briefing row, the hiding of the text and the camera's position from it. Skip only moves that
 * clock to the end, so the normal and the skipped intro both leave through endIntro, which hands
 * over to the hub.
 */
#include "game/frontend/LookCamera.h"

#include "engine/present/Animation.h"
#include "engine/ui/Graphic.h"
#include "game/frontend/TextTable.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {
// The briefing: row r of the text table from 3 (r - 1) to 3 r seconds.
constexpr int kFirstBriefingRow = 1, kBriefingLines = 6;
constexpr float kLineSeconds = 3;
constexpr float kTextOffFrom = 18, kTextOffTo = 19;
constexpr Vec3 kFirstView{435.4f, 176.42f, -5};
constexpr Vec3 kSecondView{-208, 86, 56};
constexpr float kFirstViewTo = 4, kSecondViewTo = 10;
}  // namespace

void LookCamera::reflect(TypeBuilder<LookCamera>& b) {
  b.field("Model", &LookCamera::Model)
      .field("Player", &LookCamera::Player)
      .field("monster", &LookCamera::monster)
      .field("monster_2", &LookCamera::monster_2)
      .field("Language", &LookCamera::Language)
      .field("Text_Mission", &LookCamera::Text_Mission)
      .field("Vertolet", &LookCamera::Vertolet)
      .field("skip", &LookCamera::skip)
      .field("John", &LookCamera::John)
      .field("Mike", &LookCamera::Mike)
      .field("Doni", &LookCamera::Doni)
      .field("time", &LookCamera::time);
  b.op("Skip", &LookCamera::Skip);
}

void LookCamera::Start() {
  // These lookups replace whatever the scene stored in the two fields.
  Language = world().find("Language");
  Text_Mission = world().find("UI_MENU/Text_Mission");
}

void LookCamera::Skip() {
  // The jump to 20 passes over the window from 18 to 19 seconds in which Update hides the text, so
  // it is hidden here.
  Text_Mission->setActive(false);
  skip->setActive(false);
  time = kLength;
}

void LookCamera::Update() {
  time += world().deltaTime();
  const float t = time;
  for (int line = 0; line < kBriefingLines; ++line)
    if (t > kLineSeconds * float(line) && t < kLineSeconds * float(line + 1))
      uiText(Text_Mission, "Text_Mission").text = textRow(Language, kFirstBriefingRow + line);
  if (t > kTextOffFrom && t < kTextOffTo) Text_Mission->setActive(false);

  if (t > 0 && t < kFirstViewTo) transform().setPosition(kFirstView);
  else if (t > kFirstViewTo && t < kSecondViewTo) transform().setPosition(kSecondView);
  // Update goes on to lookAt after endIntro has asked for the destruction, so it counts on this
  // object outliving that call.
  if (t > kLength) endIntro();

  transform().lookAt(*Model);
}

void LookCamera::endIntro() {
  Player->setActive(true);
  // A level may come without its squad.
  for (auto* mate : {&John, &Mike, &Doni})
    if (*mate) (*mate)->setActive(true);
  monster->setActive(true);
  auto& hub = componentOn<UIControl>(world().find("UI"), "the hub \"UI\"");
  // MainMenu::SelectLevel sets `level_now` to 1 or 2 for its second and third level; the first
  // leaves the scene's value.
  if (hub.level_now >= 1) monster_2->setActive(true);
  hub.Start_now_anim();
  hub.start_game_now = true;
  componentOn<Animation>(Vertolet, "Vertolet").Play("scene_end");
  world().destroy(&gameObject());
}

}  // namespace outpost
