#include <gtest/gtest.h>

#include "base/RegisterBaseTypes.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/Activity.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/device/Screen.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/script/ScriptMachine.h"
#include "platform/PlatformTest.h"
#include "platform/RegisterPlatformTypes.h"
#include "world/RegisterWorldTypes.h"
#include "world/device/DeviceInfo.h"
#include "world/device/NativeProxy.h"

using namespace VeskTest;
using namespace Vesk::VeskEngine::Game;

namespace {

/// The application layer: answers the managers' questions from a table and records every call.
struct FakeActivity : Tessel::ActivityHost {
    // Keyed by the first argument of callByJson, such as "UtilsManager.getWifiInfo", not by the
    // name of the method called.
    std::map<std::string, std::string> answers;
    // One line per call: the method, then each argument after a space. Strings go in as they are
    // and other values as Describe gives them.
    std::vector<std::string> calls;
    Tessel::Variant Call(const std::string& method, std::span<const Tessel::Variant> args) override {
        std::string line = method;
        for (const auto& a : args)
            line += " " + (a.type() == Tessel::Variant::Type::String ? a.AsString() : a.Describe());
        calls.push_back(line);
        // A question missing from the table gets an empty string, so the callers' handling of an
        // unusable answer can be tested by leaving out or erasing an entry. The first argument
        // must be present and a string.
        if (method == "callByJson") {
            auto it = answers.find(args[0].AsString());
            return it == answers.end() ? Tessel::Variant(std::string()) : Tessel::Variant(it->second);
        }
        // Other methods, such as setDefaultCallbackGameObj, are recorded but get an empty value
        // back.
        return {};
    }
};

struct Device : PlatformTest {
    Device() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Tessel::RegisterDeviceTypes(types);
        Tessel::RegisterRenderTypes(types);
        Tessel::RegisterCanvasTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Vesk::VeskEngine::Base::RegisterBaseTypes(types);
        RegisterWorldTypes(types);
        // Member initializers run before the constructor body, so the activity already exists here
        // although it is declared below.
        Tessel::Activity::SetCurrent(activity);
    }
    std::shared_ptr<FakeActivity> activity = std::make_shared<FakeActivity>();
};

}  // namespace

TEST_F(Device, NetworkCodesAndTheApplicationLayersAnswers) {
    // Codes 7 and -1 have no name of their own and yield the general prefix followed by the
    // number, negative numbers included.
    const struct {
        int code;
        const char* nm;
    } codes[] = {{0, "未知"}, {1, "未连接"}, {3, "WIFI"}, {6, "4G"}, {7, "移动网络:7"}, {-1, "移动网络:-1"}};
    for (const auto& c : codes) {
        DeviceInfo::SetNetWorkType(c.code);
        EXPECT_EQ(DeviceInfo::nm, c.nm) << c.code;
    }

    // The Wi-Fi answer is split at its colons into name, speed and strength. The network status
    // "5" goes through the same code table as above and gives "3G".
    activity->answers = {{"UtilsManager.getWifiInfo", "HomeNet:72:3"},
                         {"UtilsManager.getNetworkStatus", "5"},
                         {"UtilsManager.restartGame", "0"},
                         {"UtilsManager.getRotationSetting", "true"}};
    DevProperty::UpdateDeviceInfo();
    EXPECT_EQ(DeviceInfo::WifiName, "HomeNet");
    EXPECT_EQ(DeviceInfo::WifiSpeed, 72);
    EXPECT_EQ(DeviceInfo::WifiStrength, 3);
    EXPECT_EQ(DeviceInfo::nm, "3G");

    // A broken answer keeps what it did not reach.
    activity->answers["UtilsManager.getWifiInfo"] = "Cafe:fast:1";
    DevProperty::UpdateDeviceInfo();
    EXPECT_EQ(DeviceInfo::WifiName, "Cafe");
    // "fast" is not a number, so the speed stays at 72 from the first update, while the name
    // before it was already replaced.
    EXPECT_EQ(DeviceInfo::WifiSpeed, 72);

    EXPECT_EQ(DevProperty::RestartGame(1500), 0);
    // The delay travels as a JSON array holding one element, hence the brackets.
    EXPECT_EQ(activity->calls.back(), "callByJson UtilsManager.restartGame [1500]");
    activity->answers.erase("UtilsManager.restartGame");
    // With the entry erased the answer is an empty string, which gives -1 and a log line instead
    // of a number.
    EXPECT_EQ(DevProperty::RestartGame(1), -1);
    EXPECT_TRUE(Logged("RestartGame Error"));

    // The "true" set at the top of the test is still in the table. With rotation on, both
    // landscape sides are allowed and both portrait ones are not.
    EXPECT_TRUE(DevProperty::IsOpenRotationSetting());
    DevBaseConfig::ApplyScreenRotationSetting();
    EXPECT_TRUE(DevBaseConfig::autorotateToLandscapeLeft && DevBaseConfig::autorotateToLandscapeRight);
    EXPECT_FALSE(DevBaseConfig::autorotateToPortrait || DevBaseConfig::autorotateToPortraitUpsideDown);
}

TEST_F(Device, TheScreenIsFixedToTheLandscapeSideItIsHeldOn) {
    Tessel::Screen::set_orientation(Tessel::ScreenOrientation::LandscapeRight);
    // With rotation off, a screen already on a landscape side keeps it, while portrait is turned
    // to LandscapeLeft.
    DevBaseConfig::ApplyScreenRotationSettingState(false);
    EXPECT_EQ(Tessel::Screen::orientation(), Tessel::ScreenOrientation::LandscapeRight);
    Tessel::Screen::set_orientation(Tessel::ScreenOrientation::Portrait);
    DevBaseConfig::ApplyScreenRotationSettingState(false);
    EXPECT_EQ(Tessel::Screen::orientation(), Tessel::ScreenOrientation::LandscapeLeft);
    EXPECT_FALSE(DevBaseConfig::autorotateToLandscapeLeft || DevBaseConfig::autorotateToLandscapeRight);

    // A handler that takes over keeps the setting as it is.
    std::vector<bool> asked;
    DevBaseConfig::SetScreenRotationFunc(DevBaseConfig::ScreenRotationFunc::FromLambda([&](bool can) {
        asked.push_back(can);
        return true;
    }));
    DevBaseConfig::ApplyScreenRotationSetting();
    // Installing the handler and applying the setting reach it twice in total. The table is empty
    // in this test, so both calls pass false.
    EXPECT_EQ(asked, (std::vector<bool>{false, false}));  // no answer: rotation reads as off
    EXPECT_EQ(Tessel::Screen::orientation(), Tessel::ScreenOrientation::LandscapeLeft);
}

TEST_F(Device, ScriptsReadDeviceFactsAndTheBatteryFallsBack) {
    Tessel::ScriptMachine lua;
    DeviceInfo::Init();
    EXPECT_EQ(DeviceInfo::screen,
              std::to_string(Tessel::Screen::width()) + "*" + std::to_string(Tessel::Screen::height()));
    // The rest of the text depends on the running process, so the check looks for its marker
    // alone.
    EXPECT_NE(DeviceInfo::processInfo.find("(COUNT:"), std::string::npos);
    // The script reads and writes the same statics as the C++ code. The battery reads 100 until
    // the script stores 55, which is then returned.
    lua.Run(R"(
        local D = Vesk.VeskEngine.Game.DeviceInfo
        assert(D.os_version == "Android" and D.mno == "中国移动")
        assert(D.device_type == "Desktop", D.device_type)  -- as the engine names this kind of device
        assert(D.GetBattery() == 100, tostring(D.GetBattery()))
        D.Battery = 55
        assert(D.GetBattery() == 55)
        D.SetNetWorkType(4)
        assert(D.nm == "2G")
        local C = Vesk.VeskEngine.Game.DevBaseConfig
        C.SetIsDowningApk(true)
        assert(C.GetIsDowningApk())
    )",
            "device");
}

TEST_F(Device, TheBridgeCallsIntoLuaAndTakesTheLayersNotices) {
    Tessel::ScriptMachine lua;
    auto* main = Tessel::SceneObject::Create("UMain");
    auto proxy = NativeProxy::Init(main);
    ASSERT_TRUE(proxy);
    // Init tells the layer which object takes its notices, by name, so the messages below are sent
    // to UMain.
    EXPECT_EQ(activity->calls.back(), "setDefaultCallbackGameObj UMain");

    // The stub stores the text before raising its error, so "bad" still counts towards the two
    // entries checked later.
    lua.Run(
        "got = {} NativeInterface = { HandleNativeCall = function(s) got[#got + 1] = s if s == 'bad' then error('no') "
        "end end }",
        "setup");
    NativeProxy::PrepareLuaCall(lua.Globals());
    // The two deliveries take different routes: a message sent to the object by method name, and a
    // direct call on the proxy.
    main->SendMessage("HandleNativeCall", std::string(R"({"a":1})"));
    proxy->HandleNativeCall("bad");
    // The Lua error does not reach the C++ caller; it ends up in the log with the text that caused
    // it.
    EXPECT_TRUE(Logged("调用 HandleNativeCall 异常, jsonStr=bad"));
    lua.Run("assert(#got == 2 and got[1] == '{\"a\":1}')", "check");

    // No NativeInterface: the binding stays. One without the function: it goes.
    lua.Run("NativeInterface = nil", "clear");
    NativeProxy::PrepareLuaCall(lua.Globals());
    EXPECT_TRUE(NativeProxy::bound());
    lua.Run("NativeInterface = {}", "empty");
    NativeProxy::PrepareLuaCall(lua.Globals());
    EXPECT_FALSE(NativeProxy::bound());
    proxy->HandleNativeCall("x");
    EXPECT_TRUE(Logged("无法调用lua函数HandleNativeCall(==null) argv=x"));

    const struct {
        const char* text;
        // Of these texts just "1" turns the flag on. A "1" stands before each other text so that
        // the change to false is visible.
        bool downloading;
    } flags[] = {{"1", true}, {"0", false}, {"1", true}, {"", false}, {"1", true}, {"true", false}};
    for (const auto& f : flags) {
        main->SendMessage("callback_CheckUpdateDownload", std::string(f.text));
        EXPECT_EQ(DevBaseConfig::GetIsDowningApk(), f.downloading) << f.text;
    }
    main->SendMessage("callback_NetworkChange", std::string("6"));
    EXPECT_EQ(DeviceInfo::nm, "4G");
    // Text that is not a number leaves the last network state in place.
    main->SendMessage("callback_NetworkChange", std::string("six"));
    EXPECT_EQ(DeviceInfo::nm, "4G");
    main->SendMessage("VLoggerWarning", std::string("from the layer"));
    EXPECT_TRUE(Logged("from the layer"));
    NativeProxy::PrepareLuaCall({});
    EXPECT_FALSE(NativeProxy::bound());
}
