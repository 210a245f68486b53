/*
 * Drives the desktop activity with no window, both through BaseNativeProxy and by calling the
 * activity directly. On the proxy route the activity is installed first, then
 * BaseNativeProxy::Init gets a scene object, and calls follow. Queries answer at once, but
 * callbacks into the scene arrive during the next FrameLoop::RunFrame, so a frame runs before they
 * are checked. Dialogs print to the fixture's stream and take their answer from the confirm
 * option.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/Error.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Console.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "platform/BaseNativeProxy.h"
#include "platform/RegisterPlatformTypes.h"
#include "player/activity/DesktopActivity.h"

using namespace Vesk::Player;
using Vesk::Plugins::Utils::BaseNativeProxy;

namespace {

// Callbacks are found by the names described in SetUpTestSuite, so a new one needs a .Method entry
// there as well as a body here.
class ReadyListener : public Tessel::Component {
public:
    void callback_checkAppReady(const std::string&) { ++ready; }
    void callback_showConfirm(const std::string& answer) { answers.push_back(answer); }
    int ready = 0;
    std::vector<std::string> answers;
};

struct DesktopActivityTest : ::testing::Test {
    static void SetUpTestSuite() {
        auto& types = Tessel::TypeRegistry::Instance();
        Tessel::RegisterSceneTypes(types);
        Vesk::Plugins::RegisterPlatformTypes(types);
        Tessel::DescribeComponent<ReadyListener>(types, "Test.ReadyListener")
            .Base<Tessel::Component>()
            .Method<&ReadyListener::callback_checkAppReady>("callback_checkAppReady")
            .Method<&ReadyListener::callback_showConfirm>("callback_showConfirm");
    }
    DesktopActivityTest() {
        Tessel::Clock::Instance().SetFixedStep(true);
        Tessel::Console::Instance().SetEcho(false);
    }
    std::shared_ptr<DesktopActivity> Install(std::optional<std::string> confirm) {
        DesktopActivityOptions options;
        options.versionName = "2.0.5";
        options.persistentDataPath = "/data";
        options.confirm = std::move(confirm);
        // The activity writes through this pointer after Install has returned, so the stream must
        // live for as long as dialogs are shown. Each test gets a new fixture and so starts with
        // an empty stream.
        options.out = &printed;
        return InstallDesktopActivity(options);
    }
    std::ostringstream printed;
};

}  // namespace

TEST_F(DesktopActivityTest, AnswersEveryMethodTheRuntimeCalls) {
    Install(std::nullopt);
    auto* driver = Tessel::SceneObject::Create("Driver");
    BaseNativeProxy::Init(driver);
    const struct {
        const char *name, *args, *answer;
    } managers[] = {
        {"LogManager.hkBeforeLoad", "", ""},
        {"LogManager.hkAfterLoad", "", ""},
        {"UtilsManager.getVersionName", "", "2.0.5"},
        {"SdkManager.getIsDowningApk", "", "0"},
        {"UtilsManager.getRotationSetting", "", "false"},
        {"UtilsManager.getWifiInfo", "", "desktop:1000:100"},
        {"UtilsManager.getNetworkStatus", "", "3"},
        {"UtilsManager.restartGame", "[500]", "0"},
        {"TouxiangManager.getSaveImgDir", "", "/data/HeadImage/"},
        {"NoSuchManager.anything", "", ""},
    };
    for (const auto& m : managers) EXPECT_EQ(BaseNativeProxy::CommonCallNative(m.name, m.args), m.answer) << m.name;
    // Arguments travel as bracketed text: "[500]" above is read as a number, while "[x]" cannot be
    // and throws instead of falling back to a default.
    EXPECT_THROW(BaseNativeProxy::CommonCallNative("UtilsManager.restartGame", "[x]"), Tessel::ArgumentError);

    EXPECT_EQ(BaseNativeProxy::CsCallNative<std::string>("getVersionName", {}), "2.0.5");
    // The text depends on the machine, so no exact value is expected. A missing answer becomes the
    // very value the check rejects, and fails too.
    EXPECT_NE(BaseNativeProxy::CsCallNative<std::string>("getOSVersion", {}).value_or(""), "");
    EXPECT_EQ(BaseNativeProxy::CsCallNative<std::string>("getMno", {}), "");
    EXPECT_THROW(BaseNativeProxy::CsCallNative("vibrate", {}), Tessel::ArgumentError);

    auto* listener = driver->AddComponent<ReadyListener>();
    // The second argument names the method to call back on the object given to Init. The count is
    // still 0 right after the call because delivery waits for the frame.
    BaseNativeProxy::CsCallNative("checkAppReady", {"/data", "callback_checkAppReady"});
    EXPECT_EQ(listener->ready, 0);
    Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(listener->ready, 1);

    BaseNativeProxy::exit();
    EXPECT_TRUE(Tessel::FrameLoop::Instance().quitting());
}

TEST_F(DesktopActivityTest, DialogsWithoutAWindowArePrintedAndAnsweredAsTold) {
    Install("retry");
    BaseNativeProxy::Init(Tessel::SceneObject::Create("Driver"));
    std::string ran;
    // The line is printed inside this call, but the chosen lambda runs in the next frame. Both
    // lambdas hold `ran` by reference, so it has to outlive that frame.
    BaseNativeProxy::showConfirm("Update", "Download failed", "Retry", "Exit",
                                 BaseNativeProxy::ShowConfirmCallback::FromLambda([&] { ran = "ok"; }),
                                 BaseNativeProxy::ShowConfirmCallback::FromLambda([&] { ran = "cancel"; }));
    EXPECT_EQ(printed.str(), "[Update] Download failed (Retry / Exit): Retry\n");
    Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(ran, "ok");

    auto* listener = Tessel::SceneObject::Create("Listener")->AddComponent<ReadyListener>();
    const struct {
        // An answer is the id passed last to showConfirm, a newline, then 1 for the first button
        // or 0 for the second: id 7 with "exit" gives "7\n0". With no choice set, the second
        // button is taken.
        std::optional<std::string> confirm;
        const char* answer;
        const char* label;
    } cases[] = {{"retry", "7\n1", "Retry"}, {"exit", "7\n0", "Exit"}, {std::nullopt, "7\n0", "Exit"}};
    for (const auto& c : cases) {
        DesktopActivityOptions options;
        options.confirm = c.confirm;
        options.out = &printed;
        // Built directly, not installed, so the proxy plays no part; the receiving object is
        // therefore named by hand before the dialog.
        DesktopActivity activity(options);
        activity.Call("setDefaultCallbackGameObj", std::vector<Tessel::Variant>{"Listener"});
        printed.str("");
        activity.Call("showConfirm", std::vector<Tessel::Variant>{"T", "M", "Retry", "Exit", "7"});
        EXPECT_EQ(printed.str(), std::string("[T] M (Retry / Exit): ") + c.label + "\n");
        Tessel::FrameLoop::Instance().RunFrame();
        EXPECT_EQ(listener->answers, std::vector<std::string>{c.answer}) << c.confirm.value_or("none");
        // Emptied so that the next case again expects exactly one answer.
        listener->answers.clear();
    }
    EXPECT_THROW(Install("maybe"), Tessel::ArgumentError);
}
