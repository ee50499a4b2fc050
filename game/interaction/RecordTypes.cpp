/*
 * Registers the component's one field, recordType, with the type builder.
 */
#include "game/interaction/RecordTypes.h"

namespace outpost {

void RecordTypes::reflect(TypeBuilder<RecordTypes>& b) { b.field("recordType", &RecordTypes::recordType); }

}  // namespace outpost
