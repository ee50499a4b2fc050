#pragma once
// What a UI element shows: images and texts. Either may take touches (raycastTarget); a
// disabled one is not drawn and takes none.
#include <string>

#include "engine/core/Core.h"
#include "engine/present/Tinted.h"

namespace outpost {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
const char* textAnchorName(TextAnchor a);

// Read from a name ("MiddleCenter") or its index 0..8.
template <> struct FieldTraits<TextAnchor> : PlainCopy<TextAnchor> {
  static const char* typeName() { return "TextAnchor"; }
  static Json toJson(TextAnchor a) { return textAnchorName(a); }
  static void fromJson(TextAnchor& a, const Json& j, const LoadContext&);
};

class Graphic : public Behaviour, public Tinted {
  OUTPOST_COMPONENT(Graphic, Behaviour)
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  Color tint() const override { return color; }
  void setTint(Color c) override { color = c; }
};

class Image : public Graphic {
  OUTPOST_COMPONENT(Image, Graphic)
 public:
  SpriteRef sprite;
};

class Text : public Graphic {
  OUTPOST_COMPONENT(Text, Graphic)
 public:
  std::string text;
  int fontSize = 14;
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
};

}  // namespace outpost
