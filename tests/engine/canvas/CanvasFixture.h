/*
 * Builds a small headless scene for canvas tests and gives them the means to fill it, step it and
 * read it back. SetUp configures a 200 by 100 display, registers the engine's types, then creates
 * a root canvas with a ray caster and an event system beside it. A test adds elements with Make,
 * renders with DrawFrame and checks pixels with Probe, or sends pointer events through Press. The
 * helpers work on shared singletons, so a frame run by one of them moves the whole scene on.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/Input.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"

namespace VeskTest {

using namespace Tessel;

using Rgba = std::array<int, 4>;

struct CanvasFixture : ::testing::Test {
    void SetUp() override {
        DisplayOptions options;
        options.width = 200;
        options.height = 100;
        options.headless = true;
        Display::Instance().Configure(options);
        auto& types = TypeRegistry::Instance();
        RegisterSceneTypes(types);
        RegisterDeviceTypes(types);
        RegisterRenderTypes(types);
        RegisterCanvasTypes(types);
        InstallDevice();
        // Frames advance by a fixed step, so results do not depend on how fast the machine runs.
        Clock::Instance().SetFixedStep(true);
        auto* root = SceneObject::Create("Canvas");
        canvas = root->AddComponent<Canvas>();
        root->AddComponent<GraphicRaycaster>();
        SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }

    /// An element of `size` with its pivot at `at` (screen pixels), under `parent` or the canvas.
    template <class G>
    G* Make(const std::string& name, Vector2 at, Vector2 size, Color color, Transform* parent = nullptr) {
        auto* o = SceneObject::Create(name);
        auto* rt = o->AddComponent<RectTransform>();
        // The parent comes first and the world place is not kept, so the values below are read in
        // the parent's terms. With both anchors at 0, positions count from the parent's lower left
        // corner: (10, 10) under a 20 by 20 parent centred at (30, 50) lands on (30, 50).
        rt->SetParent(parent ? parent : canvas->transform(), false);
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 0});
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(at);
        auto* g = o->AddComponent<G>();
        g->set_color(color);
        return g;
    }

    /// Makes the canvas one like the game's: a camera canvas that an orthographic interface camera
    /// draws, 100 in front of it, with `reference` units scaled to the screen (the screen's own
    /// size by default, so that a unit is a pixel).
    Camera* UseGameCanvas(Vector2 reference = {200, 100}) {
        auto* eye = SceneObject::Create("UICamera");
        auto* camera = eye->AddComponent<Camera>();
        camera->orthographic = true;
        camera->depth = 1;
        camera->backgroundColor = Color::black();
        canvas->renderMode = RenderMode::ScreenSpaceCamera;
        canvas->set_worldCamera(camera);
        canvas->planeDistance = 100;
        auto* scaler = canvas->sceneObject()->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = reference;
        // One frame applies the camera and the scaler, so a caller can rely on the new layout at
        // once.
        FrameLoop::Instance().RunFrame();
        return camera;
    }

    static Rgba Probe(int x, int y) {
        // With no active target ReadPixels takes from the screen; a render texture left active
        // would be read instead.
        RenderTexture::set_active(nullptr);
        auto* t = Object::New<Texture2D>(1, 1);
        t->ReadPixels(Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        const auto p = t->rawData();
        Rgba out{p[0], p[1], p[2], p[3]};
        Object::DestroyImmediate(t);
        return out;
    }

    static void DrawFrame() {
        // The request must precede the frame, since that frame draws the picture.
        RenderPipeline::Instance().RequestPicture();
        FrameLoop::Instance().RunFrame();
    }

    static void Press(InputEvent::Kind kind, float x, float y) {
        InputEvent e;
        e.kind = kind;
        e.position = {x, y};
        // The queued event is handled by the frame run next, so its handlers have finished on
        // return. Hits use the layout of an earlier frame: after adding or moving elements, run a
        // frame before pressing.
        Input::Instance().Queue(e);
        FrameLoop::Instance().RunFrame();
    }

    Canvas* canvas = nullptr;
};

}  // namespace VeskTest
