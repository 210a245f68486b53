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

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

/// Runs this one test again on a virtual display; true when it did (the caller then stops).
bool RerunOnAVirtualDisplay(const char* test) {
    if (HasDisplay()) return false;
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(n, 0);
    setenv("LSAN_OPTIONS", "suppressions=" VESK_TEST_SOURCE_DIR "/lsan-window.supp:print_suppressions=0", 1);
    const int status = std::system(
        ("xvfb-run -a -s '-screen 0 640x480x24' '" + std::string(self) + "' --gtest_filter=" + test).c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return true;
}

class Answers : public Tessel::Component {
public:
    void callback_showConfirm(const std::string& answer) { answers.push_back(answer); }
    std::vector<std::string> answers;
};

}  // namespace

// The program itself opens a window of the size asked for on a display.
TEST(PlayerWindow, OpensAWindowOfTheSizeAskedFor) {
    if (!HasDisplay() && (!Have("xvfb-run") || !Have("xdotool"))) GTEST_SKIP() << "no virtual display at hand";
    if (RerunOnAVirtualDisplay("PlayerWindow.OpensAWindowOfTheSizeAskedFor")) return;
    const pid_t player = fork();
    ASSERT_GE(player, 0);
    if (player == 0) {
        execl(VESK_PLAYER_PROGRAM, VESK_PLAYER_PROGRAM, "--size", "320x200", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string window = Output("xdotool search --sync --name '^Vesk$' | head -1");
    const std::string geometry = Output("xdotool getwindowgeometry " + window);
    kill(player, SIGTERM);
    int status = 0;
    waitpid(player, &status, 0);
    ASSERT_FALSE(window.empty());
    EXPECT_NE(geometry.find("320x200"), std::string::npos) << geometry;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);  // ended by the signal, after a whole frame
}

// Where there is a window, a confirm dialog is a message box that the player answers.
TEST(PlayerWindow, AConfirmDialogIsAMessageBox) {
    if (!HasDisplay() && (!Have("xvfb-run") || !Have("xdotool"))) GTEST_SKIP() << "no virtual display at hand";
    if (!Have("xwininfo")) GTEST_SKIP() << "no window lister";
    if (RerunOnAVirtualDisplay("PlayerWindow.AConfirmDialogIsAMessageBox")) return;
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
    ASSERT_EQ(std::system("(for i in $(seq 1 5000); do"
                          "  w=$(xwininfo -root -children | awk '/\"Update\"/ {print $1}');"
                          "  if [ -n \"$w\" ]; then exec xdotool windowfocus --sync $w key Return; fi;"
                          " done) >/dev/null 2>&1 &"),
              0);
    activity->Call("showConfirm", std::vector<Tessel::Variant>{"Update", "Download failed", "Retry", "Exit", "3"});
    Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(listener->answers, std::vector<std::string>{"3\n1"});
    EXPECT_EQ(printed.str(), "");  // answered by the box, not by --confirm
    Tessel::Display::Instance().Shutdown();
}
