#pragma once
// Reading the localised text table: the array `text` of the `Language` behaviour on the given
// object, read through the reflection registry so that readers do not depend on how the table
// is built. A missing object or behaviour throws MissingReference, a row outside the table
// std::out_of_range; the frame loop logs either once.
#include <string>

#include "engine/core/Core.h"

namespace outpost {

std::string textRow(const GameObject* language, int row);
inline std::string textRow(const Ref<GameObject>& language, int row) { return textRow(language.get(), row); }

// The UI text on `o` (MissingReference when there is none).
class Text;
Text& uiText(const GameObject* o, const char* what);
inline Text& uiText(const Ref<GameObject>& o, const char* what) { return uiText(o.get(), what); }

}  // namespace outpost
