#pragma once
// The UI's controls. Bindings (scene) and Listeners (code) fire in that order.
#include <string>
#include <vector>

#include "engine/ui/Binding.h"
#include "engine/ui/RectTransform.h"

namespace outpost {

// A control a finger can work; a control that is not interactable takes no touches, and
// blocks those below it.
class Selectable : public Behaviour {
  OUTPOST_COMPONENT(Selectable, Behaviour)
 public:
  bool interactable = true;
};

class Button : public Selectable {
  OUTPOST_COMPONENT(Button, Selectable)
 public:
  std::vector<Binding> onClick, onPress, onRelease;
  Listeners<> clicked, pressed, released;

  void firePress();
  void fireRelease();
  void fireClick();
};

// A horizontal slider: the value runs from minValue at the left edge to maxValue at the right.
class Slider : public Selectable {
  OUTPOST_COMPONENT(Slider, Selectable)
 public:
  float minValue = 0, maxValue = 1;
  std::vector<Binding> onValueChanged;
  Listeners<float> valueChanged;
  Color fillColor{1, 1, 1, 1};

  float value() const { return value_; }
  // Clamped to the range; a change notifies. Values read from the scene notify nobody and
  // are clamped when the slider wakes (so the file's key order does not matter).
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // 0..1 along the range.
  float normalizedValue() const;
  void setFromScreen(Vec2 screenPos);

  void Awake() override;

 private:
  float clamp(float v) const;
  float value_ = 0;
  bool live_ = false;
};

class InputField : public Selectable {
  OUTPOST_COMPONENT(InputField, Selectable)
 public:
  std::string text;
  std::vector<Binding> onEndEdit;
  Listeners<const std::string&> endEdited;

  // Editing ends (a press elsewhere, the window's return key): onEndEdit gets the text.
  void EndEdit();
};

class Dropdown : public Selectable {
  OUTPOST_COMPONENT(Dropdown, Selectable)
 public:
  std::vector<std::string> options;
  std::vector<Binding> onValueChanged;
  Listeners<int> valueChanged;

  int value() const { return value_; }
  // Clamped to the options; a change notifies (as Slider::setValue).
  void setValue(int v);
  void setValueWithoutNotify(int v) { value_ = clamp(v); }

  void Awake() override;

 private:
  int clamp(int v) const;
  int value_ = 0;
  bool live_ = false;
};

// A vertical scroll view: its own rect is the view, `content` scrolls in it.
class ScrollRect : public Behaviour {
  OUTPOST_COMPONENT(ScrollRect, Behaviour)
 public:
  Ref<RectTransform> content;
  Ref<GameObject> verticalScrollbar;
  // The bar is shown only while the content is taller than the view.
  bool autoHideScrollbar = false;

  bool contentTallerThanView() const;
  // Moves the content by dy screen pixels, kept so that the view is never past either end.
  void scrollBy(float dy);
  void updateScrollbar();
};

}  // namespace outpost
