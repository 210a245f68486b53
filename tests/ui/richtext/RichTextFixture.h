/*
 * Gives rich text tests a headless screen with a canvas, an event system, colour and face tables
 * and two sprite atlases. The constructor packs the atlases and waits until USpriteMgr has
 * registered them, so a test starts with its sprites ready. A test can then make a text with
 * MakeText, draw with DrawFrame and read pixels with Probe, or send input with Pointer at a point
 * from OnScreen.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/RegisterBaseTypes.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/Input.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "platform/RegisterPlatformTypes.h"
#include "ui/RegisterUiTypes.h"
#include "ui/richtext/UMultiImageText.h"
#include "ui/sprite/USpriteMgr.h"
#include "world/RegisterWorldTypes.h"
#include "world/load/WorldLoadTest.h"

namespace VeskTest {

/// A screen-space canvas of 320 x 160 pixels with the two atlases that messages use: the common
/// one ("heart", a red 16 x 16 square; "wide", a blue 32 x 16 one) and the face atlas (face "123"
/// with three frames, green ones). Colours "#R", "#G" and "#L" (the links' colour) are known.
struct RichTextTest : WorldLoadTest {
    struct SpriteSource {
        std::string name;
        int width, height;
        std::array<std::uint8_t, 4> rgba;
    };

    RichTextTest() {
        Tessel::DisplayOptions options;
        options.width = 320;
        options.height = 160;
        options.headless = true;
        Tessel::Display::Instance().Configure(options);
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterDeviceTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        Vesk::VeskEngine::Game::RegisterWorldTypes(types);
        Vesk::VeskEngine::UI::RegisterUiTypes(types);
        Tessel::InstallDevice();
        auto* root = Tessel::SceneObject::Create("Canvas");
        canvas = root->AddComponent<Tessel::Canvas>();
        root->AddComponent<Tessel::GraphicRaycaster>();
        Tessel::SceneObject::Create("EventSystem")->AddComponent<Tessel::EventSystem>();

        using W = Vesk::VeskEngine::UI::UMultiImageText;
        // The last two entries are no colours but the two ends of an opening colour tag, "<color="
        // and ">".
        W::InitColorValue(
            {{"#R", "#ff0000"}, {"#G", "#00ff00"}, {"#L", "#0000ff"}, {"C_S_P", "<color="}, {"C_S_E", ">"}});
        // Neither atlas has a sprite called nosuch, so face 9 is a known number without a picture.
        W::InitFaceValue({{"5", "heart"}, {"6", "wide"}, {"9", "nosuch"}});
        PackAtlas("Vesk/UI/Atlas/Global_Common",
                  {{"heart", 16, 16, {255, 0, 0, 255}}, {"wide", 32, 16, {0, 0, 255, 255}}});
        // A frame's name is the face number followed by four digits: 123 and 0001. The three
        // greens differ, so a probed pixel tells which frame is shown.
        PackAtlas("Vesk/UI/Atlas/Icon_FaceIcon", {{"1230001", 16, 16, {0, 255, 0, 255}},
                                                  {"1230002", 16, 16, {0, 200, 0, 255}},
                                                  {"1230003", 16, 16, {0, 150, 0, 255}}});
        auto& sprites = *Vesk::VeskEngine::UI::USpriteMgr::Instance();
        sprites.PrepareAtlas({"Global_Common", "Icon_FaceIcon"}, {}, {});
        // Loading takes some frames. The check is an EXPECT because fatal assertions cannot be
        // used in a constructor.
        EXPECT_TRUE(FramesUntil(
            [&] { return sprites.IsRegistered("Global_Common") && sprites.IsRegistered("Icon_FaceIcon"); }));
    }

    // Lays the sprites side by side in one image and names the packed files after the last part of
    // the path.
    void PackAtlas(const std::string& path, const std::vector<SpriteSource>& sprites) {
        const std::string stem = path.substr(path.rfind('/') + 1);
        int width = 0, height = 0;
        for (const auto& s : sprites) {
            width += s.width;
            height = std::max(height, s.height);
        }
        Tessel::DecodedImage image{width, height, {}};
        // Starts out transparent, so the room beside a lower sprite stays empty.
        image.rgba.assign(static_cast<std::size_t>(width * height * 4), 0);
        std::string list;
        int x = 0;
        for (const auto& s : sprites) {
            // For "wide" in the common atlas x is 16 and the image is 48 wide, so its first pixel
            // starts at byte (0 * 48 + 16 + 0) * 4 = 64.
            for (int py = 0; py < s.height; ++py)
                for (int px = 0; px < s.width; ++px)
                    for (int c = 0; c < 4; ++c)
                        image.rgba[static_cast<std::size_t>(((py * width) + x + px) * 4 + c)] =
                            s.rgba[static_cast<std::size_t>(c)];
            list += (list.empty() ? "" : ",") + std::string("{\"name\":\"") + s.name + "\",\"rect\":[" +
                    std::to_string(x) + ",0," + std::to_string(s.width) + "," + std::to_string(s.height) + "]}";
            x += s.width;
        }
        const auto png = Tessel::EncodePng(image);
        // The files refer to each other by stem: the sprite list names the texture without its
        // .png, and the template names the sprite list.
        PackFiles(path + ".ab", {{stem + "_tex.png", Tessel::Bytes(png.begin(), png.end())},
                                 File(stem + "_sprites.atlas.json",
                                      "{\"texture\":{\"asset\":\"" + stem + "_tex\"},\"sprites\":[" + list + "]}"),
                                 ListTemplate(stem, {stem + "_sprites"})});
    }

    /// A text object `width` units wide whose top left corner is at (left, top) on the screen.
    Tessel::SceneObject* MakeText(float width, float left = 10, float top = 150, std::int32_t fontSize = 16) {
        auto* o = Tessel::SceneObject::Create("Msg");
        auto* rt = o->AddComponent<Tessel::RectTransform>();
        rt->SetParent(canvas->transform(), false);
        rt->set_anchorMin({0.5f, 0.5f});
        rt->set_anchorMax({0.5f, 0.5f});
        rt->set_pivot({0, 1});
        rt->set_sizeDelta({width, 20});
        // The anchors sit at the canvas centre, so half the screen size is taken off: the default
        // (10, 150) becomes (-150, 70). The pivot makes this point the top left corner.
        rt->set_anchoredPosition({left - 160, top - 80});
        auto* text = o->AddComponent<Tessel::Text>();
        text->set_fontSize(fontSize);
        text->set_color(Tessel::Color(1, 1, 1, 1));
        return o;
    }

    static std::array<int, 4> Probe(int x, int y) {
        // With no render texture active the screen is read as last drawn, so DrawFrame has to come
        // first.
        Tessel::RenderTexture::set_active(nullptr);
        auto* t = Tessel::Object::New<Tessel::Texture2D>(1, 1);
        t->ReadPixels(Tessel::Rect(static_cast<float>(x), static_cast<float>(y), 1, 1), 0, 0);
        const auto p = t->rawData();
        std::array<int, 4> out{p[0], p[1], p[2], p[3]};
        Tessel::Object::DestroyImmediate(t);
        return out;
    }
    static void DrawFrame() {
        Tessel::RenderPipeline::Instance().RequestPicture();
        Frame();
    }
    static void Pointer(Tessel::InputEvent::Kind kind, Tessel::Vector2 at) {
        Tessel::InputEvent e;
        e.kind = kind;
        e.position = at;
        Tessel::Input::Instance().Queue(e);
        // Each event gets its own frame, so a press and the release after it are not handled
        // together.
        Frame();
    }
    /// The screen point of a position in the text's local space.
    static Tessel::Vector2 OnScreen(const Tessel::SceneObject* text, Tessel::Vector3 local) {
        // World units on this canvas are screen pixels, so dropping z is enough.
        const Tessel::Vector3 w = text->transform()->TransformPoint(local);
        return {w.x, w.y};
    }

    Tessel::Canvas* canvas = nullptr;
};

}  // namespace VeskTest
