#pragma once
// Something whose colour the animation state machine may drive: UI graphics and mesh
// renderers. The state machine lives below the UI layer, so it reaches their colours
// through this interface rather than through their types.
#include "engine/math/Math.h"

namespace outpost {

class Tinted {
 public:
  virtual Color tint() const = 0;
  virtual void setTint(Color c) = 0;

 protected:
  ~Tinted() = default;
};

}  // namespace outpost
