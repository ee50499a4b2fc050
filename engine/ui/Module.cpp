/*
 * Registers the UI component types with the type registry and adds the UI system to a world for
 * its two frame phases.
 */
#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace outpost {

void registerUiTypes(TypeRegistry& r) {
  r.add<Canvas>().add<CanvasScaler>().add<CanvasRaycaster>().add<RectTransform>();
  r.add<Text>().add<Image>();
  r.add<Button>().add<Slider>().add<InputField>().add<Dropdown>().add<ScrollRect>();
}

void installUi(World& w) { w.addSystem(std::make_unique<UISystem>(w), {FramePhase::UI, FramePhase::EndOfFrame}); }

}  // namespace outpost
