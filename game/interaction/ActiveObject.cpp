/*
 * Carries out the one effect chosen by activationType on the object itself or, for
 * PlayParentAnimation, on its parent.
 */
#include "game/interaction/ActiveObject.h"

#include "engine/present/Animation.h"
#include "game/player/Lookup.h"

namespace outpost {

void ActiveObject::reflect(TypeBuilder<ActiveObject>& b) {
  b.field("itemForActivation", &ActiveObject::itemForActivation).field("activationType", &ActiveObject::activationType);
  b.op("Activation", &ActiveObject::Activation);
}

// Does not look at itemForActivation: a call acts whether or not that item is held.
void ActiveObject::Activation() {
  switch (activationType) {
    case ActivationType::PlayAnimation:
      componentOn<Animation>(&gameObject(), "the active object").Play();
      break;
    case ActivationType::PlayParentAnimation:
      componentOn<Animation>(gameObject().parent(), "the active object's parent").Play();
      break;
    case ActivationType::DestroyObject:
      world().destroy(&gameObject());
      break;
    case ActivationType::HideObject:
      // Unlike DestroyObject, this keeps the object, which can be activated again later.
      gameObject().setActive(false);
      break;
    // These values have no effect here.
    case ActivationType::none:
    case ActivationType::OpenDoor:
    case ActivationType::Dashbord:
    case ActivationType::end:
      break;
  }
}

}  // namespace outpost
