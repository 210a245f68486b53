#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LayerType.h"
#include "base/RegisterBaseTypes.h"
#include "base/TimeHelper.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/RectTransform.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/Transform.h"
#include "game/RegisterGameTypes.h"
#include "game/nick/NickDefine.h"
#include "game/nick/NickMgr.h"
#include "luahost/RegisterLuahostTypes.h"
#include "luahost/StrForNH.h"
#include "platform/RegisterPlatformTypes.h"
#include "ui/RegisterUiTypes.h"
#include "ui/sprite/USpriteMgr.h"
#include "world/RegisterWorldTypes.h"
#include "world/camera/GameCameraManager.h"
#include "world/duck/DuckLoadMgr.h"
#include "world/load/WorldLoadTest.h"

namespace VeskTest {

/// The interface as the game sets it up, on a headless 640x360 screen with the fixed step: a
/// world camera at (0, 1, -10) looking along +z, "URoot/UICamera" (orthographic, one unit a pixel)
/// drawing the canvas "URoot/Canvas" with its "NickLayer", the game camera, the pooled loader and
/// the name-plate manager. Atlases and plate templates are packed into the packaged root. Frames
/// run the resource manager, the frame times, the loader and the plate manager, as the modules do.
struct NickFixture : WorldLoadTest {
    static constexpr int Width = 640, Height = 360;
    using Mgr = MMO::NickUI::NickMgr;

    NickFixture() {
        Tessel::DisplayOptions options;
        options.width = Width;
        options.height = Height;
        options.headless = true;
        Tessel::Display::Instance().Configure(options);
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterDeviceTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Utils::RegisterLuahostTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
        Vesk::VeskEngine::UI::RegisterUiTypes(types);
        MMO::RegisterGameTypes(types);
        Tessel::InstallDevice();
        Vesk::VeskEngine::Utils::StrForNH::AddStr("");  // id 0 means none

        auto* main = Tessel::SceneObject::Create("Main Camera");
        worldCamera = main->AddComponent<Tessel::Camera>();
        main->transform()->set_position({0, 1, -10});
        worldCamera->backgroundColor = {0.1f, 0.1f, 0.12f, 1};
        worldCamera->depth = 0;
        auto* uroot = Tessel::SceneObject::Create("URoot");
        auto* uiGo = Tessel::SceneObject::Create("UICamera");
        uiGo->transform()->SetParent(uroot->transform(), false);
        uiGo->transform()->set_localPosition({0, 0, -100});
        uiCamera = uiGo->AddComponent<Tessel::Camera>();
        uiCamera->orthographic = true;
        uiCamera->orthographicSize = Height / 2.0f;
        uiCamera->clearFlags = Tessel::CameraClearFlags::Depth;
        uiCamera->depth = 1;
        uiCamera->nearClipPlane = 0.1f;
        // The characters (layer "Role") are the world camera's; spare objects ("NoCamera") nobody's.
        uiCamera->cullingMask = ~((1u << Vesk::VeskEngine::Game::LayerType::Layer_Role_L) |
                                  (1u << Vesk::VeskEngine::Game::LayerType::Layer_NoCamera_L));
        auto* canvasGo = Tessel::SceneObject::Create("Canvas");
        canvasGo->AddComponent<Tessel::RectTransform>();
        canvasGo->transform()->SetParent(uroot->transform(), false);
        canvas = canvasGo->AddComponent<Tessel::Canvas>();
        canvas->renderMode = Tessel::RenderMode::ScreenSpaceCamera;
        canvas->set_worldCamera(uiCamera);
        auto* layer = Tessel::SceneObject::Create("NickLayer");
        layer->AddComponent<Tessel::RectTransform>();
        layer->transform()->SetParent(canvasGo->transform(), false);
        main->AddComponent<Vesk::VeskEngine::Game::GameCameraManager>()->AwakeProc();
        Vesk::VeskEngine::Game::DuckLoadMgr::Init();
        Mgr::Init();
    }

    static Mgr& Nick() { return *Mgr::Instance(); }

    static void Frame() {
        Tessel::FrameLoop::Instance().RunFrame();
        Res().Update();
        Vesk::VeskEngine::Base::TimeHelper::Update();
        const float dt = Vesk::VeskEngine::Base::TimeHelper::curDeltaTime();
        if (const auto& loader = Vesk::VeskEngine::Game::DuckLoadMgr::Instance()) loader->Update(dt);
        if (const auto& nick = Mgr::Instance()) nick->Update(dt);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    /// Frames until `done` holds; false after 300 frames.
    static bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) Frame();
        return done();
    }

    /// An atlas bundle "Vesk/UI/Atlas/<atlas>" whose sprites are the given names, each `w` x `h`
    /// pixels of one colour (RGBA bytes).
    void PackAtlas(const std::string& atlas, const std::vector<std::string>& names, int w, int h,
                   std::array<std::uint8_t, 4> rgba = {255, 255, 255, 255}) {
        Tessel::DecodedImage image{static_cast<std::int32_t>(w * names.size()), h, {}};
        image.rgba.resize(static_cast<std::size_t>(image.width * image.height * 4));
        for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = rgba[i % 4];
        const auto png = Tessel::EncodePng(image);
        std::string sprites;
        for (std::size_t i = 0; i < names.size(); ++i)
            sprites += (i ? "," : "") + std::string("{\"name\":\"") + names[i] + "\",\"rect\":[" +
                       std::to_string(w * static_cast<int>(i)) + ",0," + std::to_string(w) + "," + std::to_string(h) +
                       "]}";
        PackFiles("Vesk/UI/Atlas/" + atlas + ".ab",
                  {{atlas + "_tex.png", Tessel::Bytes(png.begin(), png.end())},
                   File(atlas + "_sprites.atlas.json",
                        "{\"texture\":{\"asset\":\"" + atlas + "_tex\"},\"sprites\":[" + sprites + "]}"),
                   ListTemplate(atlas, {atlas + "_sprites"})});
    }

    /// The placeholder atlas, loaded, as the boot prepares it.
    void PreparePlaceholder() {
        PackAtlas("Icon_PreSprite", {"PreSprite_default"}, 2, 2, {0, 0, 0, 0});
        Vesk::VeskEngine::UI::USpriteMgr::Instance()->PrepareAtlas({"Icon_PreSprite"}, {}, {});
        ASSERT_TRUE(
            FramesUntil([] { return Vesk::VeskEngine::UI::USpriteMgr::Instance()->IsRegistered("Icon_PreSprite"); }));
    }

    /// A plate template "Vesk/UI/Nick/<name>" with the seven rows; `meshTitles` makes the name and
    /// title rows mesh texts. Its string-registry id.
    int PackPlate(const std::string& name, bool meshTitles) {
        auto obj = [](const std::string& n, const std::string& rectFields, const std::string& comps,
                      const std::string& children = "", bool active = true) {
            return "{\"name\": \"" + n + "\", \"active\": " + (active ? "true" : "false") +
                   ", \"components\": [{\"type\": \"Tessel.RectTransform\", \"fields\": {" + rectFields + "}}" +
                   (comps.empty() ? "" : "," + comps) + "], \"children\": [" + children + "]}";
        };
        const std::string stretch = R"("_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0])";
        const std::string text =
            std::string(R"({"type": ")") + (meshTitles ? "Tessel.MeshText" : "Tessel.Text") + "\"}";
        const std::string image = R"({"type": "Tessel.Image"})";
        const std::string json = obj(
            name, "", "",
            obj("blood", "", "",
                obj("slider", R"("_sizeDelta": [80, 10])",
                    R"({"type": "Tessel.Slider", "fields": {"_fill": {"object": "blood/slider/area/fill"}}})",
                    obj("bg", stretch, R"({"type": "Tessel.Image", "fields": {"_color": [0.15, 0.15, 0.15, 1]}})") +
                        "," +
                        obj("area", stretch, "",
                            obj("fill", stretch,
                                R"({"type": "Tessel.Image", "fields": {"_color": [0.85, 0.1, 0.1, 1]}})")))) +
                "," + obj("name", "", "", obj("text", "", text) + "," + obj("realm", "", image)) + "," +
                obj("title", "", "", obj("text", "", text)) + "," + obj("icon", "", "", obj("image", "", image)) + "," +
                obj("effect", "", "") + "," + obj("icon1", "", "", obj("image", "", image)) + "," +
                // The plate never switches the bubble row on: it comes switched off and shows by its
                // background alone.
                obj("cloud", "", "",
                    obj("bg", "", R"({"type": "Tessel.Image", "fields": {"_color": [0.9, 0.9, 0.8, 1]}})",
                        obj("text", "",
                            R"({"type": "Tessel.MeshText", "fields": {"_alignment": 4, "_horizontalOverflow": 1, "_verticalOverflow": 1, "_color": [0.1, 0.1, 0.1, 1]}})")),
                    false));
        const std::string path = "Vesk/UI/Nick/" + name;
        PackFiles(path + ".ab", {File(name + ".template.json", json)});
        return Vesk::VeskEngine::Utils::StrForNH::AddStr(path);
    }

    /// Both plate types' templates, registered in NickDefine.resPath.
    void PackPlates() { MMO::NickUI::NickDefine::resPath = {PackPlate("HeadPad", false), PackPlate("HeadPad1", true)}; }

    /// The sprites of floating numbers: digits "n0".."n9" under ids 100..109 and the prefix "crit"
    /// under id 200, 10 pixels wide and 20 high (the prefix 30 wide), all loaded.
    void RegisterDigits() {
        std::vector<std::string> digits;
        for (int d = 0; d < 10; ++d) digits.push_back("n" + std::to_string(d));
        PackAtlas("Nums", digits, 10, 20, {250, 220, 40, 255});
        PackAtlas("Crit", {"crit"}, 30, 20, {230, 60, 40, 255});
        for (int d = 0; d < 10; ++d) Nick().InitSprite(100 + d, "Nums", digits[static_cast<std::size_t>(d)]);
        Nick().InitSprite(200, "Crit", "crit");
        ASSERT_TRUE(FramesUntil([] {
            auto& s = *Vesk::VeskEngine::UI::USpriteMgr::Instance();
            return s.IsRegistered("Nums") && s.IsRegistered("Crit");
        }));
    }

    Tessel::Camera* worldCamera = nullptr;
    Tessel::Camera* uiCamera = nullptr;
    Tessel::Canvas* canvas = nullptr;
};

}  // namespace VeskTest
