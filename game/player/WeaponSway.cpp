/*
 * Shifts the object against the mouse movement and eases it back to its starting place when the
 * mouse rests.
 */
#include "game/player/WeaponSway.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace outpost {

void WeaponSway::reflect(TypeBuilder<WeaponSway>& b) {
  b.field("amount", &WeaponSway::amount)
      .field("maxAmount", &WeaponSway::maxAmount)
      .field("smootAmount", &WeaponSway::smootAmount)
      .field("initialPosition", &WeaponSway::initialPosition);
}

void WeaponSway::Start() { initialPosition = transform().localPosition(); }

void WeaponSway::Update() {
  const InputSystem& input = world().require<InputSystem>();
  // std::clamp needs maxAmount not negative; amount 0.02 and axis 5 give -0.1, held at -0.06 by
  // maxAmount 0.06.
  const float dx = std::clamp(-input.getAxis("Mouse X") * amount, -maxAmount, maxAmount);
  const float dy = std::clamp(-input.getAxis("Mouse Y") * amount, -maxAmount, maxAmount);
  const Vec3 target = initialPosition + Vec3{dx, dy, 0};
  // Closes a share of the remaining gap: 12% for smootAmount 6 at 0.02 s.
  transform().setLocalPosition(Vec3::lerp(transform().localPosition(), target, world().deltaTime() * smootAmount));
}

}  // namespace outpost
