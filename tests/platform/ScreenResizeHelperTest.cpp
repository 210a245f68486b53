#include <gtest/gtest.h>

#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/scene/Console.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "platform/RegisterPlatformTypes.h"
#include "platform/ScreenResizeHelper.h"

using namespace Tessel;
using Vesk::Plugins::Utils::ScreenResizeHelper;

namespace {

void Resize(std::int32_t w, std::int32_t h) {
    Display::Instance().SetSize(w, h);
}

}  // namespace

TEST(ScreenResizeHelper, FitsTheDesignToAnyScreen) {
    const struct {
        std::int32_t w, h;
        bool fitWidth;
        float screenW, screenH, side;
    } cases[] = {
        {1280, 720, true, 1280, 720, 1282},  // equal ratios fit the width
        {2340, 1080, false, 1560, 720, 1562},
        {1024, 768, true, 1280, 960, 1282},
        {720, 1280, true, 1280, 1280.0f / 720 * 1280, 2277},  // portrait: 2275.5 cut, plus 2
    };
    for (const auto& c : cases) {
        Resize(c.w, c.h);
        ScreenResizeHelper::Init();
        EXPECT_EQ(ScreenResizeHelper::isFitWidth(), c.fitWidth) << c.w << "x" << c.h;
        float w = 0, h = 0;
        ScreenResizeHelper::ScreenSize(w, h);
        EXPECT_FLOAT_EQ(w, c.screenW) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(h, c.screenH) << c.w << "x" << c.h;
        ScreenResizeHelper::BGSizeDelta(w, h);
        EXPECT_EQ(w, c.side) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.side);
    }
}

TEST(ScreenResizeHelper, RunsCallbacksOncePerEntryWhenTheSizeChanges) {
    std::vector<std::string> warnings;
    Console::Instance().AddListener(
        Console::Listener::FromLambda([&](const std::string& m, const std::string&, LogKind k) {
            if (k == LogKind::Warning) warnings.push_back(m);
        }));
    Resize(1920, 1080);
    ScreenResizeHelper::Init();
    int runs = 0;
    const auto callback = ScreenResizeHelper::OnScreenResize::FromLambda([&] { ++runs; });
    ScreenResizeHelper::AddCallback(callback);
    ScreenResizeHelper::Update();  // the same screen: nothing
    EXPECT_EQ(runs, 0);

    Resize(1080, 1920);  // a rotation
    ScreenResizeHelper::Update();
    ScreenResizeHelper::Update();
    EXPECT_EQ(runs, 1);

    ScreenResizeHelper::AddCallback(callback);  // a duplicate: logged, kept, run twice
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("ScreenResizeHelper AddCallback duplicate (")) << warnings[0];
    Resize(1920, 1080);
    ScreenResizeHelper::Update();
    EXPECT_EQ(runs, 3);
    ScreenResizeHelper::RemoveCallback(callback);
    Resize(1080, 1920);
    ScreenResizeHelper::Update();
    EXPECT_EQ(runs, 4);

    // A callback that raises ends the pass, and the new size stays stored.
    ScreenResizeHelper::RemoveAllCallback();
    int after = 0;
    ScreenResizeHelper::AddCallback(ScreenResizeHelper::OnScreenResize::FromLambda([] { throw Error("broken"); }));
    ScreenResizeHelper::AddCallback(ScreenResizeHelper::OnScreenResize::FromLambda([&] { ++after; }));
    Resize(800, 600);
    EXPECT_THROW(ScreenResizeHelper::Update(), Error);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(ScreenResizeHelper::width(), 800);
    ScreenResizeHelper::Update();
    EXPECT_EQ(after, 0);  // missed that change
    ScreenResizeHelper::Init();
    EXPECT_EQ(ScreenResizeHelper::callbackCount(), 0u);
}

TEST(ScreenResizeHelper, ScriptsUseIt) {
    RegisterSceneTypes(TypeRegistry::Instance());
    RegisterDeviceTypes(TypeRegistry::Instance());
    Vesk::Plugins::RegisterPlatformTypes(TypeRegistry::Instance());
    ScriptMachine lua;
    Resize(2340, 1080);
    lua.Run(R"(
        local S = Vesk.Plugins.Utils.ScreenResizeHelper
        S.Init()
        assert(S.width == 2340 and not S.isFitWidth)
        local w, h = S.ScreenSize()
        assert(w == 1560 and h == 720, w .. " " .. h)
        local side = S.BGSizeDelta()
        assert(side == 1562)
        runs = 0
        local f = function() runs = runs + 1 end
        S.AddCallback(f)
        S.AddCallback(f)
        S.RemoveCallback(f)
        S.ClearupCallback()
        Tessel.Screen.SetResolution(1080, 2340)
        S.Update()
        assert(runs == 1)
    )",
            "=test");
}
