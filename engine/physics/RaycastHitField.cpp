/*
 * Writes a ray-cast hit as JSON; "collider" refers to the hit's game object, null on a miss.
 */
#include "engine/physics/RaycastHitField.h"

namespace outpost {

Json FieldTraits<RaycastHit>::toJson(const RaycastHit& h) {
  return Json{{"collider", referenceToJson(h.gameObject())},
              {"distance", h.distance},
              {"point", vecToJson(h.point)},
              {"normal", vecToJson(h.normal)}};
}

}  // namespace outpost
