#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/canvas/CanvasFixture.h"
#include "engine/canvas/RectTransform.h"
#include "ui/RegisterUiTypes.h"

namespace VeskTest {

/// The canvas of CanvasFixture (200 x 100 pixels, the fixed-step clock) with the interface's
/// types and pointer gestures that go through the event system.
struct WidgetTest : CanvasFixture {
    void SetUp() override {
        CanvasFixture::SetUp();
        Vesk::VeskEngine::UI::RegisterUiTypes(TypeRegistry::Instance());
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::Instance().RunFrame();
    }

    /// A plain rectangle of `size` whose centre is at `at` in its parent (the canvas's lower left).
    RectTransform* Rect(const std::string& name, Vector2 at, Vector2 size, Transform* parent = nullptr) {
        auto* o = SceneObject::Create(name);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetParent(parent ? parent : canvas->transform(), false);
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 0});
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(at);
        return rt;
    }

    /// Presses at `from`, moves to `to` in `steps` frames and lets go there.
    static void Drag(Vector2 from, Vector2 to, int steps) {
        Press(InputEvent::Kind::PointerDown, from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            const Vector2 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            Press(InputEvent::Kind::PointerMove, at.x, at.y);
        }
        Press(InputEvent::Kind::PointerUp, to.x, to.y);
    }

    /// Saves the screen as NAME.png in the folder that VESK_TEST_PICTURES names, for a person to
    /// look at; nothing when it is not set.
    static void SavePicture(const std::string& name) {
        const char* dir = std::getenv("VESK_TEST_PICTURES");
        if (!dir) return;
        RenderTexture::set_active(nullptr);
        auto* t = Object::New<Texture2D>(200, 100);
        t->ReadPixels(Tessel::Rect(0, 0, 200, 100), 0, 0);
        const auto png = t->EncodeToPNG();
        Object::DestroyImmediate(t);
        std::ofstream((std::filesystem::path(dir) / (name + ".png")).string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
};

}  // namespace VeskTest
