#pragma once
// ActiveRecord: on each journal header; its button shows the header's record.
#include "engine/core/Core.h"

namespace outpost {

class RegistryContol;

class ActiveRecord : public Behaviour {
  OUTPOST_COMPONENT(ActiveRecord, Behaviour)
 public:
  Ref<GameObject> registryPage;  // the header's parent's parent's parent
  Ref<RegistryContol> registryControl;

  void Start() override;
  void ShowDescription();
};

}  // namespace outpost
