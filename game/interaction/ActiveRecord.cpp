/*
 * Finds the journal page above a header once, at start, and afterwards passes the header's own
 * object to that page when its record is to be shown.
 */
#include "game/interaction/ActiveRecord.h"

#include "game/interaction/RegistryContol.h"
#include "game/player/Lookup.h"

namespace outpost {

void ActiveRecord::reflect(TypeBuilder<ActiveRecord>& b) {
  b.field("registryPage", &ActiveRecord::registryPage).field("registryControl", &ActiveRecord::registryControl);
  b.op("ShowDescription", &ActiveRecord::ShowDescription);
}

void ActiveRecord::Start() {
  GameObject* page = gameObject().parent();
  // Two more steps up from the parent, stopping early at the top of the hierarchy, where page
  // becomes null.
  for (int i = 0; i < 2 && page; ++i) page = page->parent();
  // A list laid out deeper or shallower still has its page above it.
  if (!page || !page->getComponent<RegistryContol>())
    if (auto* above = gameObject().getComponentInParent<RegistryContol>()) page = &above->gameObject();
  registryPage = page;
  registryControl = &componentOn<RegistryContol>(registryPage, "the journal page");
}

// Relies on Start having set registryControl.
void ActiveRecord::ShowDescription() { registryControl->ShowDescription(&gameObject()); }

}  // namespace outpost
