#include "game/squad/ShowDescription.h"

#include "engine/present/RenderComponents.h"
#include "game/player/Lookup.h"
#include "game/squad/SquadRemarks.h"

namespace outpost {

void ShowDescription::reflect(TypeBuilder<ShowDescription>& b) {
  b.field("te", &ShowDescription::te)
      .field("j", &ShowDescription::j)
      .field("m", &ShowDescription::m)
      .field("d", &ShowDescription::d)
      .field("time_dialog", &ShowDescription::time_dialog)
      .field("now_time", &ShowDescription::now_time)
      .field("John_text", &ShowDescription::John_text)
      .field("Mike_text", &ShowDescription::Mike_text)
      .field("Doni_text", &ShowDescription::Doni_text)
      .field("target", &ShowDescription::target);
}

void ShowDescription::Start() {
  target = world().find("Player/Camera/Main Camera");
  const SquadRemarks r = squadRemarks(world().prefs().getString("Lang"));
  if (!r.known()) return;  // an unknown language: no remarks
  auto fill = [](List<std::string>& out, const SquadRemarks::Table& rows) { out.assign(rows.begin(), rows.end()); };
  fill(John_text, *r.john);
  fill(Mike_text, *r.mike);
  fill(Doni_text, *r.doni);
}

void ShowDescription::Update() {
  now_time += world().deltaTime();
  if (te == 1)
    speak("-JOHN-", John_text, j);
  else if (te == 2)
    speak("-MIKE-", Mike_text, m);
  else if (te == 3)
    speak("-DONI-", Doni_text, d);
  faceTarget();
}

void ShowDescription::speak(const char* name, const List<std::string>& table, int& index) {
  if (now_time < time_dialog) return;  // quiet: the text stays as it is
  auto& text = componentOn<TextMesh>(&gameObject(), "the chatter line").text;
  if (now_time < time_dialog + kRemarkFor) {
    // Without tables (an unknown language) there is no remark to show.
    if (!table.empty()) text = std::string(name) + "\n" + table[index];
    return;
  }
  text = name;
  now_time = 0;
  time_dialog = static_cast<float>(world().random().range(20, 59));
  index = world().random().range(1, 9);
}

void ShowDescription::faceTarget() {
  const Vec3 toCamera = target->transform().position() - transform().position();
  // Text faces away from its forward axis: half a turn about the vertical makes it read right.
  transform().setRotation(Quat::lookRotation(toCamera) * Quat::angleAxis(180, Vec3::up()));
}

}  // namespace outpost
