/*
 * Drives the final screen from a clock that Update advances each frame. The clock selects which
 * story row is written and when the picture and the statistics appear, while the object keeps
 * turning towards Model. ReloadGame ends the screen by leaving any network connection and loading
 * scene 0.
 */
#include "game/mission/Final.h"

#include <cmath>

#include "engine/ui/Graphic.h"
#include "game/frontend/TextTable.h"
#include "net/Client.h"

namespace outpost {

namespace {
constexpr int kFirstStoryRow = 26;
constexpr int kSecondStoryRow = 27;
constexpr float kPictureFrom = 7;
constexpr float kStatisticsFrom = 12;
}  // namespace

void Final::reflect(TypeBuilder<Final>& b) {
  b.field("Model", &Final::Model)
      .field("Language", &Final::Language)
      .field("text", &Final::text)
      .field("image", &Final::image)
      .field("stats", &Final::stats)
      .field("time", &Final::time)
      .field("kill", &Final::kill)
      .field("time_end", &Final::time_end);
  b.op("ReloadGame", &Final::ReloadGame);
}

long Final::roundedMinutes(float seconds) {
  const float minutes = seconds / 60;
  // The nearest whole number, a half to the even one (2.5 -> 2, 1.5 -> 2).
  const float down = std::floor(minutes);
  const float rest = minutes - down;
  long n = long(down);
  // 210 s is 3.5 minutes: down is 3 and odd, so the half goes up to 4; 150 s is 2.5 and stays at
  // 2.
  if (rest > 0.5f || (rest == 0.5f && n % 2 != 0)) ++n;
  return n;
}

std::string Final::statistics(int kill, float seconds) {
  return "Statistic\nkill: " + std::to_string(kill) + "\ntime: " + std::to_string(roundedMinutes(seconds)) +
         " minutes";
}

void Final::Update() {
  time += world().deltaTime();
  if (time > kPictureFrom && time < kStatisticsFrom) {
    image->setActive(true);
    uiText(text, "text").text = textRow(Language, kFirstStoryRow);
  } else if (time > kStatisticsFrom) {
    uiText(text, "text").text = textRow(Language, kSecondStoryRow);
    // Rewritten every frame from here on, so a later change to kill or time_end still reaches the
    // screen.
    uiText(stats, "stats").text = statistics(kill, time_end);
  }
  transform().lookAt(*Model);
}

void Final::ReloadGame() {
  // From a networked level's final screen the player leaves the room before the front end.
  if (auto* c = world().system<net::Client>(); c && c->isConnected()) c->disconnect();
  world().loadScene(0);
}

}  // namespace outpost
