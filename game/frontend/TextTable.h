#pragma once
// Reading the localised text table: row `row` of the `Language` behaviour on the given object
// (Language::row: the table is built first, a row it lacks gives "" and a warning). A missing
// object or behaviour throws MissingReference; the frame loop logs it once.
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
