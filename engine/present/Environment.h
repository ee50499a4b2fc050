#pragma once
// Environment: the look of the air around a scene — the sky's colour, the ambient light and
// the fog that fades distant things into the sky. One active Environment sets them (the first
// enabled, if a scene has several); without one the renderer keeps its daylight haze. Like
// the suns, a level's set-ups can be objects switched on and off.
#include "engine/core/Core.h"

namespace outpost {

class Environment : public Component {
  OUTPOST_COMPONENT(Environment, Component)
 public:
  Color skyColor{0.47f, 0.52f, 0.56f, 1};
  Color ambient{0.38f, 0.4f, 0.45f, 1};
  bool fog = true;
  Color fogColor{0.47f, 0.52f, 0.56f, 1};
  float fogStart = 12;  // metres from the camera where the fog begins
  float fogEnd = 110;   // and where nothing is left but fog

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The Environment in effect in `w`, nullptr for none.
  static Environment* current(World& w);
};

}  // namespace outpost
