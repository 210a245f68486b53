#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "base/RegisterBaseTypes.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"
#include "platform/RegisterPlatformTypes.h"
#include "world/RegisterWorldTypes.h"

namespace VeskTest {

/// A headless screen of the given size on the fixed-step clock, with the drawing, interface and
/// world classes described; pictures are drawn only when a test asks for one.
struct ScreenFixture : ::testing::Test {
    using Rgba = std::array<int, 4>;

    static void OpenScreen(int width, int height) {
        Tessel::DisplayOptions options;
        options.width = width;
        options.height = height;
        options.headless = true;
        Tessel::Display::Instance().Configure(options);
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterDeviceTypes(types);
        Tessel::RegisterRenderTypes(types);
        Tessel::RegisterCanvasTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
        Tessel::InstallDevice();
        Tessel::Clock::Instance().SetFixedStep(true);
    }

    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) Tessel::FrameLoop::Instance().RunFrame();
    }
    /// A frame that ends with a picture.
    static void DrawFrame() {
        Tessel::RenderPipeline::Instance().RequestPicture();
        Tessel::FrameLoop::Instance().RunFrame();
    }
    /// One pixel of the screen as last drawn, in bytes.
    static Rgba Probe(int x, int y) {
        Tessel::RenderTexture::set_active(nullptr);
        auto* t = Tessel::Object::New<Tessel::Texture2D>(1, 1);
        t->ReadPixels(Tessel::Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        const auto p = t->rawData();
        Rgba out{p[0], p[1], p[2], p[3]};
        Tessel::Object::DestroyImmediate(t);
        return out;
    }

    /// A square of side `size` facing -z, in one colour.
    static void Quad(Tessel::Vector3 at, float size, Tessel::Color color) {
        auto* object = Tessel::SceneObject::Create("Quad");
        object->transform()->set_position(at);
        auto* mesh = Tessel::Object::New<Tessel::Mesh>();
        const float h = size / 2;
        mesh->vertices = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
        mesh->triangles = {0, 1, 2, 0, 2, 3};
        mesh->RecalculateBounds();
        object->AddComponent<Tessel::MeshFilter>()->set_mesh(mesh);
        auto* material = Tessel::Object::New<Tessel::Material>(Tessel::Shader::Find("Unlit/Color"));
        material->set_color(color);
        object->AddComponent<Tessel::MeshRenderer>()->set_sharedMaterial(material);
    }

    /// The test's script machine, made on first use: after the classes are described.
    Tessel::ScriptMachine& Lua() {
        if (!_lua) _lua.emplace();
        return *_lua;
    }
    /// Runs a script in the test's machine; a script error fails the test.
    void Run(const std::string& code) {
        try {
            Lua().Run(code, "=test");
        } catch (const Tessel::LuaError& e) {
            ADD_FAILURE() << e.what();
        }
    }

private:
    std::optional<Tessel::ScriptMachine> _lua;
};

}  // namespace VeskTest
