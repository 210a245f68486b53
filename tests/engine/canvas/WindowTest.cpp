#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RegisterCanvasTypes.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Widgets.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/RegisterDeviceTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "support/VirtualDisplay.h"

using namespace Tessel;

namespace {

/// Registers the types a canvas needs and opens a window of that size and title on the display.
void OpenWindow(int width, int height, const char* title) {
    auto& types = TypeRegistry::Instance();
    RegisterSceneTypes(types);
    RegisterDeviceTypes(types);
    RegisterRenderTypes(types);
    RegisterCanvasTypes(types);
    InstallDevice();
    DisplayOptions options;
    options.width = width;
    options.height = height;
    options.title = title;
    Display::Instance().Configure(options);
    ASSERT_TRUE(Display::Instance().Open()) << Display::Instance().failure();
}

}  // namespace

// Opens a real window on a virtual display and clicks the button in it with the X server's mouse.
TEST(Window, AClickInARealWindowPressesTheButton) {
    if (!VeskTest::CanOpenWindows()) GTEST_SKIP() << "no virtual display at hand";
    if (VeskTest::RerunOnAVirtualDisplay()) return;

    ASSERT_NO_FATAL_FAILURE(OpenWindow(320, 240, "VeskClickTest"));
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

    const std::string window = VeskTest::WaitForWindow("^VeskClickTest$", 60);
    ASSERT_FALSE(window.empty());
    // Frames until `done`, for at most half a minute: the X server delivers in its own time.
    const auto runUntil = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            FrameLoop::Instance().RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    // The middle of the window, where the button is; y counts from the top for the X server.
    ASSERT_EQ(std::system(("xdotool mousemove --window " + window + " 160 120 click 1").c_str()), 0);
    runUntil([&] { return clicks > 0; });
    EXPECT_EQ(clicks, 1);
    // A click beside it does nothing: the click on the button that the server delivers after it
    // is the next to count.
    ASSERT_EQ(std::system(("xdotool mousemove --window " + window + " 20 20 click 1 mousemove --window " + window +
                           " 160 120 click 1")
                              .c_str()),
              0);
    runUntil([&] { return clicks > 1; });
    for (int i = 0; i < 10; ++i) FrameLoop::Instance().RunFrame();
    EXPECT_EQ(clicks, 2);
    Display::Instance().Shutdown();
}

// Typed fast into a field in a real window, a line arrives whole, and the field shows the end of
// what it holds, a glyph for each visible character, at every frame.
TEST(Window, FastTypingIntoAFieldShowsWhatItHolds) {
    if (!VeskTest::CanOpenWindows()) GTEST_SKIP() << "no virtual display at hand";
    if (VeskTest::RerunOnAVirtualDisplay()) return;

    ASSERT_NO_FATAL_FAILURE(OpenWindow(400, 200, "VeskTypeTest"));

    auto* root = SceneObject::Create("Canvas");
    root->AddComponent<Canvas>()->set_scaleFactor(1.25f);
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    const auto element = [](const char* name, Transform* parent, Vector2 size) {
        auto* rt = SceneObject::Create(name)->AddComponent<RectTransform>();
        rt->SetParent(parent, false);
        rt->set_sizeDelta(size);
        return rt;
    };
    auto* box = element("Type", root->transform(), {300, 34});
    box->sceneObject()->AddComponent<Image>();
    auto* label = element("Text", box, {280, 30})->sceneObject()->AddComponent<Text>();
    label->set_fontSize(19);
    label->set_alignment(TextAnchor::MiddleLeft);
    label->set_color(Color::black());
    auto* field = box->sceneObject()->AddComponent<InputField>();
    field->set_textComponent(label);
    for (int i = 0; i < 5; ++i) FrameLoop::Instance().RunFrame();
    const std::string window = VeskTest::WaitForWindow("^VeskTypeTest$", 60);
    ASSERT_FALSE(window.empty());
    field->ActivateInputField();

    const std::string line = "a line typed on well past the right end of the field 01234";
    std::atomic<bool> typed = false;
    std::thread typist([&] {
        const std::string keys = "BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace";
        EXPECT_EQ(std::system(("xdotool windowfocus --sync " + window + " type --delay 35 '" + line +
                               "X' && xdotool key --delay 35 " + keys)
                                  .c_str()),
                  0);
        typed = true;
    });
    std::vector<std::string> wrong;
    // Frames at about 30 a second, until a while after the last key went out.
    for (int after = 0; after < 100; after += typed ? 1 : 0) {
        FrameLoop::Instance().RunFrame();
        label->localVertices();
        const auto ink = static_cast<std::size_t>(
            std::count_if(label->text().begin(), label->text().end(), [](char c) { return c != ' '; }));
        if (!field->text().ends_with(label->text()) || label->indices().size() / 6 != ink)
            wrong.push_back(field->text() + " | " + label->text());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    typist.join();
    EXPECT_EQ(field->text(), line.substr(0, line.size() - 5));
    EXPECT_EQ(wrong, std::vector<std::string>{});
    Display::Instance().Shutdown();
}
