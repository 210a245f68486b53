#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/device/Display.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/scene/SceneObject.h"
#include "player/activity/DesktopActivity.h"
#include "support/VirtualDisplay.h"

namespace {

class Answers : public Tessel::Component {
public:
    void callback_showConfirm(const std::string& answer) { answers.push_back(answer); }
    std::vector<std::string> answers;
};

}  // namespace

// The program itself opens a window of the size asked for on a display.
TEST(PlayerWindow, OpensAWindowOfTheSizeAskedFor) {
    if (!VeskTest::CanOpenWindows()) GTEST_SKIP() << "no virtual display at hand";
    if (VeskTest::RerunOnAVirtualDisplay()) return;
    const pid_t player = fork();
    ASSERT_GE(player, 0);
    if (player == 0) {
        execl(VESK_PLAYER_PROGRAM, VESK_PLAYER_PROGRAM, "--size", "320x200", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    const std::string window = VeskTest::WaitForWindow("^Vesk$", 60, [&] {
        ended = waitpid(player, &status, WNOHANG) == player;
        return !ended;
    });
    const std::string geometry = VeskTest::Output("xdotool getwindowgeometry " + window);
    if (!ended) {
        kill(player, SIGTERM);
        waitpid(player, &status, 0);
    }
    ASSERT_FALSE(window.empty()) << (ended ? "the player ended before its window showed" : "no window in a minute");
    EXPECT_NE(geometry.find("320x200"), std::string::npos) << geometry;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);  // ended by the signal, after a whole frame
}

// Where there is a window, a confirm dialog is a message box that the player answers.
TEST(PlayerWindow, AConfirmDialogIsAMessageBox) {
    if (!VeskTest::CanOpenWindows()) GTEST_SKIP() << "no virtual display at hand";
    if (VeskTest::RerunOnAVirtualDisplay()) return;
    auto& types = Tessel::TypeRegistry::Instance();
    Tessel::RegisterSceneTypes(types);
    Tessel::DescribeComponent<Answers>(types, "Test.Answers")
        .Base<Tessel::Component>()
        .Method<&Answers::callback_showConfirm>("callback_showConfirm");
    Tessel::Clock::Instance().SetFixedStep(true);
    Tessel::DisplayOptions options;
    options.width = 320;
    options.height = 200;
    Tessel::Display::Instance().Configure(options);
    ASSERT_TRUE(Tessel::Display::Instance().Open()) << Tessel::Display::Instance().failure();
    ASSERT_TRUE(Tessel::Display::Instance().onScreen());

    std::ostringstream printed;
    Vesk::Player::DesktopActivityOptions withWindow;
    withWindow.hasWindow = true;
    withWindow.confirm = "exit";
    withWindow.out = &printed;
    auto activity = Vesk::Player::InstallDesktopActivity(withWindow);
    auto* listener = Tessel::SceneObject::Create("Listener")->AddComponent<Answers>();
    activity->Call("setDefaultCallbackGameObj", std::vector<Tessel::Variant>{"Listener"});
    // Somebody presses Return in the box once it is up: its default button, Retry. The box has no
    // class for xdotool's search to go by, so it is found among the screen's windows by its title.
    // The helper gives up after a minute, so that it never outlives a failed test for long.
    ASSERT_EQ(std::system(R"(timeout 60 sh -c 'while :; do
                  w=$(xwininfo -root -children | awk "/\"Update\"/ {print \$1}")
                  if [ -n "$w" ]; then exec xdotool windowfocus --sync $w key Return; fi
              done' >/dev/null 2>&1 &)"),
              0);
    activity->Call("showConfirm", std::vector<Tessel::Variant>{"Update", "Download failed", "Retry", "Exit", "3"});
    Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(listener->answers, std::vector<std::string>{"3\n1"});
    EXPECT_EQ(printed.str(), "");  // answered by the box, not by --confirm
    Tessel::Display::Instance().Shutdown();
}
