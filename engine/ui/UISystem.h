#pragma once
// The UI layer of one World: pointer events from touches, presses from the console, and the
// draw list for the renderer.
//
// Hit testing: among the images and texts that take touches (raycastTarget, enabled, active,
// on an enabled canvas whose root has an enabled CanvasRaycaster), the top-most one under the
// finger wins: highest canvas sortingOrder first, then the later in hierarchy order. The
// event goes to the nearest control at or above it (a Selectable, a ScrollRect or a
// PointerHandler behaviour); a control that is not interactable gets nothing, and the touch
// does not fall through to what lies below.
//
// A Button pressed fires onPress; released, onRelease, and onClick too when the finger is
// still over it. A press always gets its release: a control hidden, disabled or made
// non-interactable while held is released (without a click) at the next UI frame, so no
// fire button stays stuck.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace outpost {

class Canvas;
class InputSystem;

struct UIDrawItem {
  enum class Kind { Image, Text, SliderFill, DropdownOption };
  Kind kind = Kind::Image;
  Rect rect;  // screen pixels
  Color color;
  SpriteRef sprite;         // Image
  std::string text;         // Text, DropdownOption
  float fontSize = 0;       // screen pixels
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool pressed = false;       // the element's button is held
  bool interactable = true;   // false: draw it dimmed
  bool clipped = false;       // inside a scroll view: draw only within `clip`
  Rect clip;
  float fill = 0;             // SliderFill: the slider's normalised value
  int sortingOrder = 0;
  Ref<GameObject> object;
};

class UISystem : public WorldSystem {
 public:
  explicit UISystem(World& world) : world_(world) {}

  // ---- for the console (and tests). Each returns "" on success, else why nothing was done.
  // The element may be the control itself or an image or text inside it.
  std::string press(GameObject& element);
  // Pointer up, then the click. Releasing a control that is not held still clicks it.
  std::string release(GameObject& element);
  std::string click(GameObject& element);

  // The top-most element that takes a touch at `screenPos` (nullptr: none), and the control
  // that would get the event (nullptr: none, or not interactable).
  GameObject* raycast(Vec2 screenPos) const;
  GameObject* controlAt(Vec2 screenPos) const;
  // A control held by any finger or the console.
  bool isHeld(const GameObject& control) const;
  InputField* focusedInputField() const { return focused_.get(); }
  // The input field being edited stops being edited and reports its text (the return key).
  void endEditing();
  Dropdown* expandedDropdown() const { return expanded_.get(); }

  // Everything to draw this frame, back to front.
  std::vector<UIDrawItem> buildDrawList() const;

  void frame(FramePhase phase, float dt) override;
  void sceneUnloading() override;

  // Canvases enabled and active (kept by Canvas::OnEnable/OnDisable).
  void addCanvas(Canvas* c);
  void removeCanvas(Canvas* c);

 private:
  struct Node {
    GameObject* object;
    int sortingOrder;
    Rect rect;
    float scale;
    bool raycastable;
    bool clipped;
    Rect clip;
  };
  struct Press {
    int pointerId;
    bool console;
    Ref<GameObject> control;
    Ref<GameObject> dragTarget;
    Vec2 pressPosition, position;
    float travelled = 0;
    bool clickEligible = true;
  };

  std::vector<Node> collect() const;
  // Root canvases with a worldCamera: posed in front of it (see Canvas).
  void placeCameraCanvases();
  void visit(GameObject& o, const RectTransform::Layout& parent, int sortingOrder, bool raycastable, bool clipped,
             Rect clip, std::vector<Node>& out) const;
  GameObject* controlFor(GameObject* element) const;
  bool interactable(const GameObject& control) const;
  int dropdownRowAt(Vec2 p) const;
  Rect dropdownRow(const Dropdown& d, int i) const;
  void beginPress(int pointerId, bool console, GameObject& control, Vec2 pos);
  void dragPress(Press& p, Vec2 pos);
  void endPress(Press p, bool allowClick);
  void pointerBegan(int fingerId, Vec2 pos);
  PointerEvent eventFor(const Press& p, Vec2 delta) const;

  World& world_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Press> presses_;
  Ref<InputField> focused_;
  Ref<Dropdown> expanded_;
};

}  // namespace outpost
