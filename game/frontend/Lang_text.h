#pragma once
// Lang_text: shows one row of the localised table on the UI text of its own object, once, when
// it starts.
#include "engine/core/Core.h"

namespace outpost {

class Lang_text : public Behaviour {
  OUTPOST_COMPONENT(Lang_text, Behaviour)
 public:
  int text = 0;  // the row to show

  void Start() override;
};

}  // namespace outpost
