/*
 * Gives images and texts their loadable fields, and converts text alignments between TextAnchor
 * values, names and indices.
 */
#include "engine/ui/Graphic.h"

namespace outpost {

// The order must match the TextAnchor enumerators: textAnchorName() indexes by enum value and
// fromJson() casts the position back, so entry 4 is MiddleCenter in both.
static const char* const kAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                           "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};

const char* textAnchorName(TextAnchor a) { return kAnchorNames[static_cast<int>(a)]; }

void FieldTraits<TextAnchor>::fromJson(TextAnchor& a, const Json& j, const LoadContext&) {
  if (j.is_number_integer()) {
    // Read wide, so that 4294967296 is not taken for 0.
    long long i = j.is_number_unsigned() && j.get<unsigned long long>() > 8 ? 9 : j.get<long long>();
    // An unsigned number above 8 arrives here as 9 and a negative one as itself, so both fail
    // before the cast.
    if (i < 0 || i > 8) throw FieldError("text alignment index must be 0 to 8");
    a = static_cast<TextAnchor>(i);
    return;
  }
  if (j.is_string())
    for (int i = 0; i < 9; ++i)
      if (j.get<std::string>() == kAnchorNames[i]) {
        a = static_cast<TextAnchor>(i);
        return;
      }
  throw FieldError("expected a text alignment such as \"MiddleCenter\"");
}

void Graphic::reflect(TypeBuilder<Graphic>& b) {
  b.field("color", &Graphic::color);
  b.field("raycastTarget", &Graphic::raycastTarget);
}
void Image::reflect(TypeBuilder<Image>& b) { b.field("sprite", &Image::sprite); }
void Text::reflect(TypeBuilder<Text>& b) {
  b.field("text", &Text::text);
  b.field("fontSize", &Text::fontSize);
  b.field("bold", &Text::bold);
  b.field("alignment", &Text::alignment);
}

}  // namespace outpost
