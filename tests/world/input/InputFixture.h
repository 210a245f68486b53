#pragma once

#include <string>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/device/Input.h"
#include "engine/scene/SceneObject.h"
#include "world/ScreenFixture.h"
#include "world/input/EasyDuck.h"

namespace VeskTest {

using namespace Tessel;
using namespace Vesk::VeskEngine::Game;

/// Calls the touch manager in the frame's update phase, as the Duck module does.
struct DuckModuleStandIn : Component {
    void Update() override { EasyDuck::Instance()->Update(); }
};

/// A 400 x 200 screen with one canvas, an event system and the touch manager driven every frame.
/// Touches go in through the engine's input queue.
struct InputFixture : ScreenFixture {
    void SetUp() override {
        OpenScreen(400, 200);
        auto* root = SceneObject::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
        root->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
        SceneObject::Create("DuckModule")->AddComponent<DuckModuleStandIn>();
        Frames();
    }

    /// An element of `size` centred at `at` (screen pixels) under `parent` or the canvas.
    RectTransform* Element(const std::string& name, Vector2 at, Vector2 size, Transform* parent = nullptr) {
        auto* o = SceneObject::Create(name);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetParent(parent ? parent : canvas->transform(), false);
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 0});
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(at);
        return rt;
    }

    static void Pointer(InputEvent::Kind kind, std::int32_t finger, float x, float y) {
        InputEvent e;
        e.kind = kind;
        e.finger = finger;
        e.position = {x, y};
        Input::Instance().Queue(e);
    }
    static void Down(std::int32_t finger, float x, float y) { Pointer(InputEvent::Kind::PointerDown, finger, x, y); }
    static void Move(std::int32_t finger, float x, float y) { Pointer(InputEvent::Kind::PointerMove, finger, x, y); }
    static void Up(std::int32_t finger, float x, float y) { Pointer(InputEvent::Kind::PointerUp, finger, x, y); }
    static void Key(InputEvent::Kind kind, const std::string& name) {
        InputEvent e;
        e.kind = kind;
        e.name = name;
        Input::Instance().Queue(e);
    }
    Canvas* canvas = nullptr;
};

}  // namespace VeskTest
