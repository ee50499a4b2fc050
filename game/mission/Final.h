#pragma once
// Final: the final screen's camera. It keeps looking at `Model`; from second 7 it shows the
// picture and the first story line, from second 12 the second line and the statistics: the
// level's kills and its play time in whole minutes (halves round to the even neighbour).
// Both bounds are strict: at exactly 7 or 12 seconds nothing changes in that frame.
#include <string>

#include "engine/core/Core.h"

namespace outpost {

class Final : public Behaviour {
  OUTPOST_COMPONENT(Final, Behaviour)
 public:
  Ref<Transform> Model;
  Ref<GameObject> Language;
  Ref<GameObject> text;   // carries the story line's UI text
  Ref<GameObject> image;  // shown from second 7
  Ref<GameObject> stats;  // carries the statistics line's UI text
  float time = 0;
  int kill = 0;
  float time_end = 0;

  // The button of the final screen: back to the front end.
  void ReloadGame();

  void Update() override;

  // "Statistic\nkill: <kill>\ntime: <minutes> minutes".
  static std::string statistics(int kill, float seconds);
  static long roundedMinutes(float seconds);
};

}  // namespace outpost
