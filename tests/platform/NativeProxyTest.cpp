#include <memory>
#include <string>
#include <vector>

#include "engine/device/Activity.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/script/ScriptMachine.h"
#include "platform/BaseNativeProxy.h"
#include "platform/PlatformTest.h"
#include "platform/RegisterPlatformTypes.h"

using namespace Vesk::Plugins::Utils;
using Tessel::Variant;

namespace {

/// Records every call as "method(arg,arg)"; "callByJson" answers "<name>=<args>", "getVersionName"
/// answers "2.0.5", and the rest answer nothing.
class RecordingHost final : public Tessel::ActivityHost {
public:
    Variant Call(const std::string& method, std::span<const Variant> args) override {
        std::string call = method + "(";
        for (std::size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i].AsString();
        calls.push_back(call + ")");
        if (method == "callByJson") return args[0].AsString() + "=" + args[1].AsString();
        if (method == "getVersionName") return "2.0.5";
        return {};
    }
    std::vector<std::string> calls;
};

struct NativeProxy : VeskTest::PlatformTest {
    static void SetUpTestSuite() {
        Tessel::RegisterSceneTypes(Tessel::TypeRegistry::Instance());
        Vesk::Plugins::RegisterPlatformTypes(Tessel::TypeRegistry::Instance());
    }
    NativeProxy() { Tessel::Clock::Instance().SetFixedStep(true); }

    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

}  // namespace

TEST_F(NativeProxy, WithoutAnActivityCallsReturnTheirEmptyResultsAndTryAgainNextTime) {
    EXPECT_EQ(BaseNativeProxy::CommonCallNative("UtilsManager.getVersionName", ""), "");
    EXPECT_EQ(BaseNativeProxy::CsCallNative<std::string>("getVersionName", {}), std::nullopt);
    EXPECT_EQ(TakeLines().size(), 2u);  // one error line for each attempt to reach the activity

    Tessel::Activity::SetCurrent(host);
    EXPECT_EQ(BaseNativeProxy::CsCallNative<std::string>("getVersionName", {}), "2.0.5");
}

TEST_F(NativeProxy, InTheEditorCallsWithoutAnActivityNameWhatTheyWouldHaveSent) {
    BaseNativeProxy::editorMode = true;
    TakeLines();
    BaseNativeProxy::CommonCallNative("UtilsManager.restartGame", "[5]");
    EXPECT_TRUE(Logged("编辑器下无法调用 UtilsManager.restartGame\n[5]"));
    BaseNativeProxy::CsCallNative("checkAppReady", {"/data", 7});
    const auto lines = TakeLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[lines.size() - 3].find("编辑器下无法调用 checkAppReady"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("    par: /data"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 1].find("    par: 7"), std::string::npos);
}

TEST_F(NativeProxy, InitNamesTheCallbackObjectAndCallsPassThrough) {
    Tessel::Activity::SetCurrent(host);
    auto* driver = Tessel::SceneObject::Create("Driver");
    auto bridge = BaseNativeProxy::Init(driver);
    EXPECT_EQ(BaseNativeProxy::Instance().Get(), bridge.Get());
    EXPECT_EQ(BaseNativeProxy::CommonCallNative("UtilsManager.restartGame", "[5]"), "UtilsManager.restartGame=[5]");
    BaseNativeProxy::CsCallNative("checkAppReady", {"/data", "callback_checkAppReady"});
    BaseNativeProxy::exit();
    EXPECT_EQ(host->calls,
              (std::vector<std::string>{"setDefaultCallbackGameObj(Driver)", "callByJson(UtilsManager.restartGame,[5])",
                                        "checkAppReady(/data,callback_checkAppReady)", "exit()"}));
}

TEST_F(NativeProxy, AnswersRunTheirDialogsCallbackOnceAndBadAnswersAreLogged) {
    Tessel::Activity::SetCurrent(host);
    auto bridge = BaseNativeProxy::Init(Tessel::SceneObject::Create("Driver"));
    std::vector<std::string> ran;
    auto note = [&](std::string what) {
        return BaseNativeProxy::ShowConfirmCallback::FromLambda([&ran, what] { ran.push_back(what); });
    };
    for (int i = 1; i <= 5; ++i)
        BaseNativeProxy::showConfirm(
            "t", "m", "Retry", "Exit", note("ok" + std::to_string(i)),
            i == 5 ? BaseNativeProxy::ShowConfirmCallback() : note("cancel" + std::to_string(i)));
    EXPECT_EQ(host->calls.back(), "showConfirm(t,m,Retry,Exit,5)");
    EXPECT_EQ(host->calls[1], "showConfirm(t,m,Retry,Exit,1)");
    TakeLines();

    const struct {
        const char* answer;
        const char* ran;     // the callback that runs, or ""
        const char* logged;  // an error line it leaves, or ""
    } cases[] = {
        {"1\n1", "ok1", ""},
        {"1\n1", "", ""},  // no longer open: ignored without an error
        {"2\n0", "cancel2", ""},
        {"3\nyes\n1", "cancel3", ""},
        {"4\n", "cancel4", ""},
        {"5\n0", "", "callback_showConfirm callback(False) error ("},
        {"", "", "callback_showConfirm data is null or empty"},
        {"7", "", "callback_showConfirm 7 format is error"},
        {"x\n1", "", "callback_showConfirm x\n1 format is error ("},
        {"99999999999999999999\n1", "", "format is error ("},
    };
    for (const auto& c : cases) {
        ran.clear();
        bridge->callback_showConfirm(c.answer);
        EXPECT_EQ(ran, c.ran[0] ? std::vector<std::string>{c.ran} : std::vector<std::string>{}) << c.answer;
        std::string errors;
        for (const auto& line : TakeLines())
            if (line.find("error") != std::string::npos || line.find("null or empty") != std::string::npos)
                errors += line + "|";
        if (c.logged[0]) {
            EXPECT_NE(errors.find(c.logged), std::string::npos) << c.answer << ": " << errors;
        } else {
            EXPECT_EQ(errors, "") << c.answer;
        }
    }
}

TEST_F(NativeProxy, ALaterBridgeAnswersDialogsOpenedThroughAnEarlierOne) {
    Tessel::Activity::SetCurrent(host);
    auto* launcher = Tessel::SceneObject::Create("Driver");
    BaseNativeProxy::Init(launcher);
    int confirmed = 0;
    BaseNativeProxy::showConfirm("t", "m", "ok", "no",
                                 BaseNativeProxy::ShowConfirmCallback::FromLambda([&] { ++confirmed; }), {});
    Tessel::Object::DestroyImmediate(launcher);
    EXPECT_TRUE(BaseNativeProxy::Instance());
    EXPECT_EQ(BaseNativeProxy::CommonCallNative("LogManager.hkAfterLoad", ""), "LogManager.hkAfterLoad=");

    auto* main = Tessel::SceneObject::Create("Main");
    main->AddComponent<BaseNativeProxy>();
    Tessel::Activity::PostMessage("Main", "callback_showConfirm", "1\n1");
    Tessel::Activity::PostMessage("Main", "VLoggerWarning", "from the layer {0}");
    Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(confirmed, 1);
    EXPECT_TRUE(Logged("from the layer {0}"));
}

TEST_F(NativeProxy, ScriptsCallThroughTheInstanceAndGetTheirAnswers) {
    Tessel::Activity::SetCurrent(host);
    Tessel::ScriptMachine lua;
    try {
        lua.Run(R"(
            local P = Vesk.Plugins.Utils.BaseNativeProxy
            local bridge = P.Init(Tessel.SceneObject("Driver"))
            assert(P.Instance == bridge)
            assert(bridge:CommonCallNative("SdkManager.getIsDowningApk", "") == "SdkManager.getIsDowningApk=")
            assert(bridge:CsCallNative("getVersionName", {}) == "2.0.5")
            bridge:CsCallNative("checkAppReady", {"/p", "callback_checkAppReady"})
            answered = nil
            bridge:showConfirm("t", "m", "ok", "no", function() answered = "ok" end, function() answered = "no" end)
            bridge:callback_showConfirm("1\n0")
            assert(answered == "no", tostring(answered))
        )",
                "=test");
    } catch (const Tessel::LuaError& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(host->calls[3], "checkAppReady(/p,callback_checkAppReady)");
}

TEST_F(NativeProxy, AfterTheHandOverScriptsStillCallThroughTheInstance) {
    Tessel::Activity::SetCurrent(host);
    Tessel::ScriptMachine lua;
    try {
        lua.Run(R"(
            local P = Vesk.Plugins.Utils.BaseNativeProxy
            assert(P.Instance == nil, "no bridge before Init")
            launcher = Tessel.SceneObject("Driver")
            P.Init(launcher)
            answered = nil
            P.Instance:showConfirm("t", "m", "ok", "no", function() answered = "ok" end, nil)
            Tessel.SceneObject.DestroyImmediate(launcher)
        )",
                "=launcher");
        lua.Run(R"(
            local P = Vesk.Plugins.Utils.BaseNativeProxy
            local bridge = P.Instance
            assert(bridge ~= nil and bridge == P.Instance, "one bridge for the rest of the run")
            assert(bridge:CommonCallNative("LogManager.hkAfterLoad", "") == "LogManager.hkAfterLoad=")
            bridge:showConfirm("t2", "m2", "ok", "no", nil, nil)
            bridge:callback_showConfirm("1\n1")
            assert(answered == "ok", tostring(answered))
            bridge:exit()
        )",
                "=game");
    } catch (const Tessel::LuaError& e) {
        ADD_FAILURE() << e.what();
    }
    ASSERT_EQ(host->calls.size(), 5u);
    EXPECT_EQ(host->calls[3], "showConfirm(t2,m2,ok,no,2)");
    EXPECT_EQ(host->calls[4], "exit()");
}
