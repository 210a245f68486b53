#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/RegisterBaseTypes.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/Input.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "world/RegisterWorldTypes.h"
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
struct InputFixture : ::testing::Test {
    void SetUp() override {
        DisplayOptions options;
        options.width = 400;
        options.height = 200;
        options.headless = true;
        Display::Instance().Configure(options);
        auto& types = TypeRegistry::Instance();
        RegisterSceneTypes(types);
        RegisterDeviceTypes(types);
        RegisterRenderTypes(types);
        RegisterCanvasTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        RegisterWorldTypes(types);
        InstallDevice();
        Clock::Instance().SetFixedStep(true);
        auto* root = SceneObject::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
        root->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
        SceneObject::Create("DuckModule")->AddComponent<DuckModuleStandIn>();
        FrameLoop::Instance().RunFrame();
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
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) FrameLoop::Instance().RunFrame();
    }

    static std::array<int, 4> Probe(int x, int y) {
        RenderTexture::set_active(nullptr);
        auto* t = Object::New<Texture2D>(1, 1);
        t->ReadPixels(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        const auto p = t->rawData();
        std::array<int, 4> out{p[0], p[1], p[2], p[3]};
        Object::DestroyImmediate(t);
        return out;
    }
    static void DrawFrame() {
        RenderPipeline::Instance().RequestPicture();
        FrameLoop::Instance().RunFrame();
    }

    Canvas* canvas = nullptr;
};

}  // namespace VeskTest
