/*
 * Runs timed input scripts through the frame loop and checks what Input, Screen and the script's
 * callbacks show. A script is parsed when constructed, gets its callbacks, and is then moved into
 * Install, after which RunFrame feeds it. The clock uses a fixed step, so the frame on which an
 * event lands can be predicted. Bad text is refused at construction with the line number in the
 * message.
 */
#include <gtest/gtest.h>

#include "engine/device/DevicePump.h"
#include "engine/device/Input.h"
#include "engine/device/InputScript.h"
#include "engine/device/Screen.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"

using namespace Tessel;

TEST(InputScript, QueuesEachEventWhenItsTimeComes) {
    InstallDevice();
    Clock::Instance().SetFixedStep(true);
    InputScript script(R"(# a short run of play
0.1 tap 640 360
0.2 key escape
0.3 text 你好 world
0.4 resize 720 1280
0.5 message Notify level up
)");
    // The comment line is not an event: six lines of text give five.
    EXPECT_EQ(script.size(), 5u);
    std::vector<std::string> messages;
    // Callbacks are set before Install, since the script is moved away there and the local must
    // not be used afterwards.
    script.onMessage = Delegate<void(std::string, std::string)>::FromLambda(
        [&](std::string name, std::string text) { messages.push_back(name + ":" + text); });
    InputScript::Install(std::move(script));

    Input& input = Input::Instance();
    bool tapped = false, released = false, back = false;
    std::string typed;
    // Twenty frames have to carry the clock past 0.5 s, the time of the last event.
    for (int frame = 0; frame < 20; ++frame) {
        FrameLoop::Instance().RunFrame();
        if (input.GetMouseButtonDown(0)) {
            tapped = true;
            EXPECT_EQ(input.mousePosition(), Vector3(640, 360, 0));
            EXPECT_GE(Clock::Instance().realtimeSinceStartup(), 0.1f);
        }
        // These flags hold for single frames, so they are gathered with |= over the run; the typed
        // text is appended for the same reason.
        released |= input.GetMouseButtonUp(0);
        back |= input.backPressed();
        typed += input.inputString();
    }
    EXPECT_TRUE(tapped && released && back);
    EXPECT_EQ(typed, "你好 world");
    EXPECT_EQ(Screen::width(), 720);
    // The first word after "message" is the name and the rest of the line is the text, so "level
    // up" keeps its space.
    EXPECT_EQ(messages, (std::vector<std::string>{"Notify:level up"}));
}

TEST(InputScript, BadLinesAreNamed) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"x tap 1 2", "input line 1: not a number: x"},           {"0 tap 1", "input line 1: \"tap\" takes 2 values"},
        {"\n\n1 wave 3", "input line 3: unknown event \"wave\""}, {"1 down 12 0 0", "input line 1: fingers are 0 to 9"},
        {"1 resize 0 10", "input line 1: a size is 1 to 16384"},  {"-1 quit", "input line 1: a time is not negative"},
    };
    for (const auto& c : cases) {
        try {
            InputScript script(c.text);
            ADD_FAILURE() << c.text;
        } catch (const DataError& e) {
            // The whole message is compared, so a change of wording in the parser has to be made
            // in this table as well.
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    EXPECT_THROW(InputScript::FromFile("/nonexistent/input.txt"), Error);
}

TEST(InputScript, CountsFromTheFirstFrameItFeedsAndSaysWhatCannotLand) {
    InstallDevice();
    Clock::Instance().SetFixedStep(true);
    // Frames that pass before the script is fed (a window opening, a boot) do not count.
    for (int frame = 0; frame < 15; ++frame) FrameLoop::Instance().RunFrame();
    InputScript script("0.1 tap 10 10\n0.2 message Notify hello\n0.3 key space\n60 quit\n");
    bool ready = false;
    std::vector<std::string> unlanded;
    script.landing = Delegate<bool()>::FromLambda([&] { return ready; });
    script.onUnlanded =
        Delegate<void(std::string)>::FromLambda([&](const std::string& line) { unlanded.push_back(line); });
    // The returned handle gives access to the script after the move, which the check of Unreached
    // below needs.
    const auto fed = InputScript::Install(std::move(script));
    Input& input = Input::Instance();
    int tappedAt = -1, spaceAt = -1;
    for (int frame = 0; frame < 20; ++frame) {
        // The steps are about 1/30 s: 0.1 s is frame 3 and 0.3 s is frame 9, so frame 5 falls at
        // about 0.17 s.
        if (frame == 5) ready = true;  // between the tap and the key
        FrameLoop::Instance().RunFrame();
        // The test against -1 keeps the first frame on which the press is seen.
        if (input.GetMouseButtonDown(0) && tappedAt < 0) tappedAt = frame;
        if (input.GetKeyDown("space") && spaceAt < 0) spaceAt = frame;
    }
    EXPECT_EQ(tappedAt, 3);  // 0.1 s after the first frame fed, not at once
    EXPECT_EQ(spaceAt, 9);
    // The tap fell before anything could take it and is said; the message is no device input.
    EXPECT_EQ(unlanded, (std::vector<std::string>{"input line 1 (0.1 s, tap)"}));
    // Twenty frames cover well under a second, so the quit at 60 s is still outstanding and is
    // reported with its line, time and kind.
    EXPECT_EQ(fed->Unreached(), (std::vector<std::string>{"input line 4 (60 s, quit)"}));
}
