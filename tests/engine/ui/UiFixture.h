#pragma once
// A screen-space canvas on an 800x600 screen, one unit per pixel, with helpers to place
// elements by centre and size (anchors and pivot at the centre).
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {

class UiFixture : public ::testing::Test {
 protected:
  explicit UiFixture(std::unique_ptr<World> world = makeWorld())
      : w(std::move(world)), ui(w->require<UISystem>()), input(w->require<InputSystem>()) {}

  std::unique_ptr<World> w;
  UISystem& ui;
  InputSystem& input;
  GameObject* canvas = nullptr;

  void SetUp() override {
    w->setScreenSize(800, 600);
    canvas = makeCanvas("UI", 0);
  }

  GameObject* makeCanvas(const std::string& name, int sortingOrder) {
    GameObject* c = w->createObject(name);
    c->addComponent<Canvas>()->sortingOrder = sortingOrder;
    c->addComponent<CanvasRaycaster>();
    return c;
  }

  // An element centred at `centre` (screen pixels, since the canvas is unscaled) of `size`.
  GameObject* element(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size, bool image = true) {
    GameObject* o = w->createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->sizeDelta = size;
    Rect pr = parent->getComponent<Canvas>() ? Rect{0, 0, 800, 600} : parent->getComponent<RectTransform>()->screenRect();
    rt->setAnchoredPosition(centre - pr.center());
    if (image) o->addComponent<Image>();
    return o;
  }

  Button* button(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size = {100, 50}) {
    return element(name, parent, centre, size)->addComponent<Button>();
  }

  void finger(int id, TouchPhase phase, Vec2 pos) {
    input.setFinger(id, phase, pos);
    w->step(1.0f / 60);
  }
};

// Counts the events of a button through its code listeners.
struct ButtonLog {
  int pressed = 0, released = 0, clicked = 0;
  explicit ButtonLog(Button& b) {
    b.pressed.add([this] { ++pressed; });
    b.released.add([this] { ++released; });
    b.clicked.add([this] { ++clicked; });
  }
};

}  // namespace outpost::test
