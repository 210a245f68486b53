#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"

using namespace Tessel;

namespace {

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace

// Opens a real window on a virtual display and clicks the button in it with the X server's mouse.
TEST(Window, AClickInARealWindowPressesTheButton) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "no virtual display at hand";
        char self[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        const std::string command = "xvfb-run -a -s '-screen 0 640x480x24' '" + std::string(self) +
                                    "' --gtest_filter=Window.AClickInARealWindowPressesTheButton";
        setenv("LSAN_OPTIONS", "suppressions=" VESK_TEST_SOURCE_DIR "/lsan-window.supp:print_suppressions=0", 1);
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        return;
    }

    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    RegisterDeviceTypes(types);
    RegisterRenderTypes(types);
    RegisterCanvasTypes(types);
    InstallDevice();
    DisplayOptions options;
    options.width = 320;
    options.height = 240;
    options.title = "VeskClickTest";
    Display::Instance().Configure(options);
    ASSERT_TRUE(Display::Instance().Open()) << Display::Instance().failure();
    ASSERT_TRUE(Display::Instance().onScreen());

    auto* root = SceneObject::Create("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    auto* o = SceneObject::Create("Button");
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetParent(root->transform(), false);
    rt->set_sizeDelta({100, 60});
    o->AddComponent<Image>();
    int clicks = 0;
    o->AddComponent<Button>()->onClick->AddListener(Delegate<void()>::FromLambda([&] { ++clicks; }));
    for (int i = 0; i < 5; ++i) FrameLoop::Instance().RunFrame();

    const std::string window = Output("xdotool search --sync --name VeskClickTest | head -1");
    ASSERT_FALSE(window.empty());
    // The middle of the window, where the button is; y counts from the top for the X server.
    ASSERT_EQ(std::system(("xdotool mousemove --window " + window + " 160 120 click 1").c_str()), 0);
    for (int i = 0; i < 200 && clicks == 0; ++i) {
        FrameLoop::Instance().RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(clicks, 1);
    // A click beside it does nothing.
    ASSERT_EQ(std::system(("xdotool mousemove --window " + window + " 20 20 click 1").c_str()), 0);
    for (int i = 0; i < 30; ++i) {
        FrameLoop::Instance().RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(clicks, 1);
    Display::Instance().Shutdown();
}
