#pragma once
// A player on flat ground with the walking and look sticks under a full-screen UI layer whose
// origin is the screen centre, and a hub on "UI" holding the aim button. Screen 800 x 600;
// both stick backgrounds are 200 x 200, so one pixel of finger travel is 0.1 of walking
// deflection (full at 10 px) and 0.01 of look offset.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/present/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/movement/MoveController.h"
#include "game/movement/ViewController.h"
#include "game/player/UIControl.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {

class MovementFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 64;  // exact in binary: timers land on known frames

  std::unique_ptr<World> w = makeWorld();
  InputSystem& input = w->require<InputSystem>();
  GameObject* player = nullptr;
  GameObject* moveBg = nullptr;
  GameObject* moveHandle = nullptr;
  GameObject* lookBg = nullptr;
  GameObject* lookHandle = nullptr;
  GameObject* runBtn = nullptr;
  GameObject* readyBtn = nullptr;
  MoveController* move = nullptr;
  ViewController* view = nullptr;
  UIControl* hub = nullptr;
  Animator* anim = nullptr;

  void SetUp() override {
    w->setScreenSize(800, 600);
    GameObject* ground = w->createObject("Ground");
    ground->setStatic(true);
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>()->size = {200, 1, 200};

    GameObject* ui = w->createObject("UI");
    ui->addComponent<Canvas>();
    ui->addComponent<CanvasRaycaster>();
    GameObject* layer = element("Layer", ui, {0, 0});
    auto* lrt = layer->getComponent<RectTransform>();
    lrt->anchorMin = {0, 0};
    lrt->anchorMax = {1, 1};
    moveBg = element("MoveJoystick", layer, {200, 200});
    moveHandle = element("Handle", moveBg, {80, 80});
    lookBg = element("ViewJoystick", layer, {200, 200});
    lookHandle = element("Handle", lookBg, {80, 80});
    runBtn = element("Run", ui, {100, 100});
    runBtn->setActive(false);
    readyBtn = element("Ready", ui, {100, 100});

    GameObject* rig = w->createObject("CameraRig");
    hub = ui->addComponent<UIControl>();
    hub->btn_ready = readyBtn;
    hub->btn_R = element("Reload", ui, {100, 100});
    hub->Player_Camera = &rig->transform();
    hub->Target = &rig->transform();
    hub->Target_back = &rig->transform();

    player = w->createObject("Player");
    player->setTag("Player");
    player->transform().setPosition({0, 0.9f, 0});
    auto* cc = player->addComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = 1.8f;
    anim = player->addComponent<Animator>();
    move = player->addComponent<MoveController>();
    move->moveSpeed = 5;
    move->gravity = 0.5f;
    move->moveJoystickObj = moveBg;
    move->run = runBtn;
    move->UIControl = ui;
    view = player->addComponent<ViewController>();
    view->viewJoystickObj = lookBg;
    hub->player = player;

    w->step(kDt);  // Start runs: the sticks find their handles and images
  }

  GameObject* element(const std::string& name, GameObject* parent, Vec2 size) {
    GameObject* o = w->createObject(name, parent);
    o->addComponent<RectTransform>()->sizeDelta = size;
    o->addComponent<Image>();
    return o;
  }

  void finger(int id, TouchPhase phase, Vec2 pos, int frames = 1) {
    input.setFinger(id, phase, pos);
    steps(*w, frames, kDt);
  }

  Vec2 anchored(GameObject* o) { return o->getComponent<RectTransform>()->anchoredPosition(); }
  // States played on the player since the last call.
  std::vector<std::string> newStates() { return anim->history().takeUnread(); }
  Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
};

}  // namespace outpost::test
