/*
 * Drives the debug overlays on a headless 640 by 480 display whose clock advances by a fixed step,
 * so counting frames is counting time. The frame-rate overlay is checked through its fields,
 * through taps queued as input events and through pixels read back after frames for which a
 * picture was requested. The GoPro component is checked through the error messages that reach a
 * log listener when its object is destroyed.
 */
#include <gtest/gtest.h>

#include "base/VLogger.h"
#include "engine/assets/Assets.h"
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
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/Transform.h"
#include "engine/script/ScriptMachine.h"
#include "luahost/DebugOverlays.h"
#include "luahost/RegisterLuahostTypes.h"

using namespace Tessel;
using Vesk::VeskEngine::Utils::FPS;

namespace {

struct Overlay : ::testing::Test {
    void SetUp() override {
        DisplayOptions options;
        options.width = 640;
        options.height = 480;
        options.headless = true;
        Display::Instance().Configure(options);
        auto& types = TypeRegistry::Instance();
        RegisterSceneTypes(types);
        RegisterDeviceTypes(types);
        RegisterRenderTypes(types);
        RegisterCanvasTypes(types);
        Vesk::VeskEngine::Utils::RegisterLuahostTypes(types);
        InstallDevice();
        // The frame counts below rest on a step of a thirtieth of a second: 30 frames make a
        // second, whatever the real time between them.
        Clock::Instance().SetFixedStep(true);
    }
    static void Frame() {
        RenderPipeline::Instance().RequestPicture();
        FrameLoop::Instance().RunFrame();
    }
    /// A tap at a point given with y downwards, as the overlay's rectangles are.
    static void Tap(float x, float y) {
        // Press and release go into separate frames, so the overlay meets one before the other; a
        // tap therefore costs two frames of clock time.
        for (auto kind : {InputEvent::Kind::PointerDown, InputEvent::Kind::PointerUp}) {
            InputEvent e;
            e.kind = kind;
            e.position = {x, 480 - y};
            Input::Instance().Queue(e);
            Frame();
        }
    }
    /// Whether the pixel (y downwards) shows anything but the black behind the overlay.
    static bool Drawn(int x, int y) {
        RenderTexture::set_active(nullptr);
        auto* t = Object::New<Texture2D>(1, 1);
        // The rectangle counts from the bottom and a pixel row is one high, hence 479 and not 480:
        // the top row 0 is read at 479, row 20 at 459.
        t->ReadPixels(Rect(static_cast<float>(x), static_cast<float>(479 - y), 1, 1), 0, 0);
        const auto p = t->rawData();
        // Alpha is left out of the sum, so opaque black counts as nothing drawn.
        const bool drawn = p[0] + p[1] + p[2] > 0;
        Object::DestroyImmediate(t);
        return drawn;
    }
};

}  // namespace

TEST_F(Overlay, MeasuresTheFrameRate) {
    auto* fps = SceneObject::Create("Debug")->AddComponent<FPS>();
    EXPECT_EQ(FPS::instance, fps);
    for (int i = 0; i < 16; ++i) FrameLoop::Instance().RunFrame();  // just past half a second
    EXPECT_NEAR(fps->fpsnum, 30.0f, 0.01f);
    EXPECT_EQ(fps->frames, 0);
}

TEST_F(Overlay, ColoursTheMemoryLineByUse) {
    auto* fps = SceneObject::Create("Debug")->AddComponent<FPS>();
    // The rows do not pin down the exact limits: the colour changes somewhere between 299 and 350,
    // 350 and 450, and 450 and 500.
    const struct {
        const char* used;
        Color color;
    } cases[] = {
        {"0", Color::green()},
        {"299", Color::green()},
        {"350", Color::yellow()},
        {"450", Color::red()},
        {"500", Color(160 / 255.0f, 65 / 255.0f, 200 / 255.0f)},
    };
    for (const auto& c : cases) {
        // Setting the field takes the place of a measurement; no frame runs in this test that
        // could overwrite it.
        fps->usedMemSize = c.used;
        EXPECT_EQ(fps->MemoryColor(), c.color) << c.used;
    }
}

TEST_F(Overlay, ACleanUpRunsOnceAndItsButtonRestsForASecond) {
    SceneObject::Create("Debug")->AddComponent<FPS>();
    int unloads = 0;
    // Kept so that the counting delegate can still do the real sweep, which the loaded count
    // further down depends on.
    const auto sweep = FPS::unloadUnusedAssets;  // by default the engine's own
    FPS::unloadUnusedAssets = Delegate<void()>::FromLambda([&] {
        ++unloads;
        sweep();
    });
    Assets::Track(Object::New<Texture2D>(1, 1), nullptr);  // loaded, and held by nothing
    for (int i = 0; i < 35; ++i) Frame();                  // more than a second since waking
    EXPECT_TRUE(Drawn(25, 20));                            // the "FPS" toggle
    EXPECT_FALSE(Drawn(375, 70));                          // no panel yet, so no "Unload"
    Tap(25, 20);
    ASSERT_TRUE(FPS::instance->isShowOutLog);
    EXPECT_TRUE(Drawn(375, 70));
    if (const char* out = std::getenv("VESK_TEST_PICTURE")) {  // a look, for whoever runs this by hand
        RenderPipeline::Instance().CaptureScreenshot(out);
        Frame();
    }
    ASSERT_EQ(Assets::LoadedCount(), 1u);
    // The tap runs two frames and the next line a third; a count of one shows that none of them
    // repeats the clean-up.
    Tap(375, 70);
    Frame();
    EXPECT_EQ(unloads, 1);
    Frame();  // the sweep ends in the frame after it was asked for
    EXPECT_EQ(Assets::LoadedCount(), 0u);
    EXPECT_FALSE(Drawn(375, 70));  // resting
    // 32 steps are about 1.07 s, just enough for the button to come back.
    for (int i = 0; i < 32; ++i) Frame();
    EXPECT_TRUE(Drawn(375, 70));
    EXPECT_EQ(unloads, 1);
}

TEST_F(Overlay, GoProNamesTheDestroyedObjectAndItsNotes) {
    using Vesk::Plugins::Base::LogLevel;
    using Vesk::VeskEngine::Base::VLogger;
    std::vector<std::string> errors;
    const auto listener = VLogger::LogMsgCallback::FromLambda([&](const std::string& m, LogLevel level) {
        if (level == LogLevel::ERROR) errors.push_back(m);
    });
    VLogger::RegisterLogMsgCallBack(listener);
    // The chain is body/arm/hand. Only arm is destroyed directly, so hand has to report while
    // going down with its parent.
    auto* body = SceneObject::Create("body");
    auto* arm = SceneObject::Create("arm");
    arm->transform()->SetParent(body->transform());
    auto* hand = SceneObject::Create("hand");
    hand->transform()->SetParent(arm->transform());
    ScriptMachine lua;
    lua.Globals().Set("hand", hand);
    lua.Run(R"(
        local g = hand:AddComponent("GoPro")
        g:Active(true)
        g:Desc("x")
        g:Desc("y")
    )",
            "=test");
    arm->AddComponent<GoPro>();  // never activated: silent
    Object::DestroyImmediate(arm);
    // Taken out before the first assertion that can leave the test, because the listener writes
    // into the local vector.
    VLogger::UnRegisterLogMsgCallBack(listener);
    ASSERT_EQ(errors.size(), 1u);
    // The path runs from the root, body included although it survives, and each note stands on its
    // own line in the order given.
    EXPECT_NE(errors[0].find("是谁杀了我 body/arm/hand\n 记住我的遗言: x\ny\n"), std::string::npos) << errors[0];
}
