/*
 * Copies a Language row into a Text at start.
 */
#include "game/frontend/Lang_text.h"

#include "engine/ui/Graphic.h"
#include "game/frontend/Language.h"
#include "game/player/Lookup.h"

namespace outpost {

void Lang_text::reflect(TypeBuilder<Lang_text>& b) { b.field("text", &Lang_text::text); }

void Lang_text::Start() {
  auto& table = componentOn<Language>(world().find("Language"), "the object Language");
  // row builds the table on demand, so Language need not have started first.
  componentOn<Text>(&gameObject(), "Lang_text").text = table.row(text);
}

}  // namespace outpost
