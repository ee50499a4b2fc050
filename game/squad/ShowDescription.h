#pragma once
// ShowDescription: the 3D line above a squad mate's head. It shows his name and, 1 s after the
// start and then after every quiet spell of 20 to 59 s, a remark for 10 s: the first is the row
// the scene gives, later ones rows 1 to 9 at random. It faces the player's camera every frame.
#include <string>

#include "engine/core/Core.h"

namespace outpost {

class ShowDescription : public Behaviour {
  OUTPOST_COMPONENT(ShowDescription, Behaviour)
 public:
  int te = 0;  // 1 John, 2 Mike, 3 Doni; anything else shows nothing
  int j = 0, m = 0, d = 0;
  float time_dialog = 1;
  float now_time = 0;
  List<std::string> John_text, Mike_text, Doni_text;
  Ref<GameObject> target;

  void Start() override;
  void Update() override;

  static constexpr float kRemarkFor = 10;

 private:
  void speak(const char* name, const List<std::string>& table, int& index);
  void faceTarget();
};

}  // namespace outpost
