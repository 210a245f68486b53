/*
 * Tests the player on two levels: in this process through ParsePlayerOptions and RunPlayer, and as
 * a program of its own started by the shell. An in-process run is judged by what it leaves in the
 * frame loop, the clock and the settings, which are singletons and so can be read after RunPlayer
 * returns. A run of the program shows only its exit status, its two output streams and the files
 * it writes. The input and settings files that a run is to read have to be in the scratch
 * directory before it starts.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Settings.h"
#include "engine/render/ImageCodec.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "player/Player.h"
#include "support/Scratch.h"
#include "support/VirtualDisplay.h"

using namespace Vesk;

namespace {

// Puts a program name in front, as the parser expects the arguments main would get: {"--frames",
// "12"} goes in with a count of 3. The list is taken by value, so the caller's own stays as it
// was. The pointers are borrowed, so the strings behind them must live through the call.
std::variant<PlayerOptions, PlayerExit> Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vesk-player");
    return ParsePlayerOptions(static_cast<int>(args.size()), args.data());
}

struct Outcome {
    // The exit code, or -1 when the command did not end by exiting.
    int status;
    std::string out, err;
};

/// Runs the program itself with its output in the scratch directory.
Outcome RunProgram(const VeskTest::Scratch& scratch, const std::string& arguments,
                   const std::string& environment = "") {
    // Nothing is quoted, so the shell splits the arguments and the environment at spaces; that is
    // how one string carries several of them. Input comes from /dev/null, so the program cannot
    // wait on a terminal. Each run overwrites out and err, so an Outcome holds the text of its own
    // run alone.
    std::string command = (environment.empty() ? "" : "env " + environment + " ") + std::string(VESK_PLAYER_PROGRAM) +
                          " " + arguments + " >" + scratch / "out" + " 2>" + scratch / "err" + " </dev/null";
    // Waits for the shell to end, so both files are complete when they are read. The result is a
    // wait status, from which the exit code still has to be taken.
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, scratch.Read("out"), scratch.Read("err")};
}

}  // namespace

TEST(Player, ReadsTheOptionsItCanHonour) {
    VeskTest::Scratch scratch;
    // Written before parsing, since a settings or input path that does not exist is refused;
    // "data" and "shot.png" need not exist.
    scratch.Write("settings.json", "{}");
    std::string package = scratch.path().string(), settings = scratch / "settings.json";
    scratch.Write("input.txt", "");
    std::string input = scratch / "input.txt";
    auto parsed = Parse({"--package", package.c_str(), "--data", "data", "--settings", settings.c_str(), "--headless",
                         "--fixed-step", "--frames", "12", "--size", "320x200", "--screenshot", "shot.png", "--input",
                         input.c_str()});
    // The text is fetched only when the assertion fails, so std::get does not throw after a good
    // parse.
    ASSERT_TRUE(std::holds_alternative<PlayerOptions>(parsed)) << std::get<PlayerExit>(parsed).text;
    const auto& options = std::get<PlayerOptions>(parsed);
    EXPECT_EQ(options.package, package);
    EXPECT_EQ(options.data, "data");
    EXPECT_EQ(options.settings, settings);
    EXPECT_TRUE(options.headless && options.fixedStep);
    EXPECT_EQ(options.frames, 12);
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 200);
    EXPECT_EQ(options.screenshot, "shot.png");
    EXPECT_EQ(options.input, input);

    // No arguments at all must still give options: std::get throws if the parse answered with a
    // PlayerExit.
    const auto defaults = std::get<PlayerOptions>(Parse({}));
    EXPECT_FALSE(defaults.package || defaults.data || defaults.settings || defaults.headless || defaults.fixedStep ||
                 defaults.screenshot || defaults.input);
    EXPECT_EQ(defaults.width, 1280);
    EXPECT_EQ(defaults.height, 720);
    EXPECT_EQ(defaults.frames, -1);  // until something quits
}

TEST(Player, AnswersBadUsageWithOneLine) {
    // "320x200x1" starts with a good size, so the whole value has to be looked at, not just its
    // beginning. 99999999999 is a number but does not fit a 32-bit int, whose largest value is
    // 2147483647.
    const std::vector<std::vector<const char*>> cases = {
        {"--size", "320"},
        {"--size", "0x200"},
        {"--size", "320x200x1"},
        {"--size", "20000x200"},
        {"--input", "/nonexistent/input.txt"},
        {"--script", "/nonexistent/tour.lua"},
        {"--frames", "-1"},
        {"--frames", "many"},
        {"--frames", "99999999999"},
        {"--frames"},
        {"--package", "/nonexistent/package"},
        {"--settings", "/nonexistent/settings.json"},
        {"stray"},
    };
    for (const auto& args : cases) {
        // Parse works on a copy, so args[0] is still the option and can label the failures.
        auto parsed = Parse(args);
        ASSERT_TRUE(std::holds_alternative<PlayerExit>(parsed)) << args[0];
        const auto& exit = std::get<PlayerExit>(parsed);
        EXPECT_NE(exit.status, 0) << args[0];
        EXPECT_FALSE(exit.text.empty()) << args[0];
        EXPECT_EQ(exit.text.find('\n'), std::string::npos) << exit.text;
        EXPECT_LT(exit.text.size(), 100u) << exit.text;  // a sentence, not a dump of limits
    }
    // Help also comes back as a PlayerExit, told from an error by its status of 0.
    auto help = Parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<PlayerExit>(help));
    EXPECT_EQ(std::get<PlayerExit>(help).status, 0);
    EXPECT_NE(std::get<PlayerExit>(help).text.find("--fixed-step"), std::string::npos);
}

TEST(Player, RunsTheFrameLoopOnTheFixedStepAndLaysTheSettingsOver) {
    VeskTest::Scratch scratch;
    scratch.Write("settings.json", R"({"portMappingName": "Elsewhere"})");
    PlayerOptions options;
    options.fixedStep = true;
    options.frames = 6;
    options.settings = scratch / "settings.json";
    EXPECT_EQ(RunPlayer(options), 0);
    EXPECT_EQ(Tessel::FrameLoop::Instance().framesRun(), 6);
    EXPECT_EQ(Tessel::Clock::Instance().frameCount(), 6);
    // Six steps of 1/30 s make 0.2 s, however long the run really took; the comparison leaves room
    // for rounding in the sum.
    EXPECT_FLOAT_EQ(Tessel::Clock::Instance().unscaledTime(), 6.0f / 30.0f);
    EXPECT_EQ(Tessel::Settings::Instance().GetString("portMappingName"), "Elsewhere");
}

TEST(Player, TheProgramRunsAndExits) {
    VeskTest::Scratch scratch;
    Outcome ran = RunProgram(scratch, "--headless --fixed-step --frames 3");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");

    Outcome unknown = RunProgram(scratch, "--headless --confirm maybe");
    EXPECT_NE(unknown.status, 0);
    // A backward search from position 0 can match only at the start, so this asks for the prefix.
    EXPECT_EQ(unknown.err.rfind("vesk-player: ", 0), 0u) << unknown.err;
    EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1) << unknown.err;

    scratch.Write("bad.json", R"({"portMappingName": 7})");  // a value may not change its kind
    // The file exists but holds a number where text belongs; the message has to name the key.
    Outcome badSettings = RunProgram(scratch, "--fixed-step --frames 1 --settings " + scratch / "bad.json");
    EXPECT_EQ(badSettings.status, 1);
    EXPECT_NE(badSettings.err.find("portMappingName"), std::string::npos) << badSettings.err;
    EXPECT_EQ(std::count(badSettings.err.begin(), badSettings.err.end(), '\n'), 1) << badSettings.err;

    // Help is an answer and not an error, so it is looked for on standard output.
    Outcome help = RunProgram(scratch, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--frames"), std::string::npos);
}

TEST(Player, TimedInputReachesTheFrameLoop) {
    VeskTest::Scratch scratch;
    scratch.Write("input.txt", "# ends the run early\n0.2 quit\n");
    PlayerOptions options;
    options.headless = options.fixedStep = true;
    options.frames = 100;
    options.input = scratch / "input.txt";
    EXPECT_EQ(RunPlayer(options), 0);
    // At 1/30 s a step, 0.2 s is reached after about 6 frames. A count under 20 shows that the
    // quit ended the run and not the limit of 100.
    EXPECT_LT(Tessel::FrameLoop::Instance().framesRun(), 20);
}

TEST(Player, SavesTheLastFrameAndSaysWhenThereIsNoDriver) {
    VeskTest::Scratch scratch;
    // Sized, then resized by the input: the picture has the last size.
    scratch.Write("input.txt", "0.05 resize 80 40\n");
    // At 1/30 s a step, 0.05 s lies between the first step and the second, so the resize comes
    // before the last of the 4 frames.
    Outcome shot = RunProgram(scratch, "--headless --fixed-step --frames 4 --size 96x64 --screenshot " +
                                           scratch / "shot.png" + " --input " + scratch / "input.txt");
    EXPECT_EQ(shot.status, 0) << shot.err;
    const std::string png = scratch.Read("shot.png");
    // Stops the test here when there is no picture, as the decoding below needs bytes.
    ASSERT_FALSE(png.empty()) << shot.err;
    const auto image = Tessel::DecodeImage(Tessel::ToBytes(png));
    EXPECT_EQ(image.width, 80);
    EXPECT_EQ(image.height, 40);
    // A pixel takes four bytes, so index 3 is the alpha of the first one.
    EXPECT_EQ(image.rgba[3], 255);  // opaque, as the screen is

    scratch.Write("bad.txt", "0.1 tap 10\n");
    // The tap has one number only, and the error has to name the line it stands on.
    Outcome badInput = RunProgram(scratch, "--headless --fixed-step --frames 2 --input " + scratch / "bad.txt");
    EXPECT_EQ(badInput.status, 1);
    EXPECT_NE(badInput.err.find("input line 1"), std::string::npos) << badInput.err;
    EXPECT_EQ(std::count(badInput.err.begin(), badInput.err.end(), '\n'), 1) << badInput.err;

    Outcome noDriver = RunProgram(scratch, "--fixed-step --frames 2 --screenshot " + scratch / "none.png",
                                  "SDL_VIDEODRIVER=no-such-driver");
    EXPECT_EQ(noDriver.status, 1);
    EXPECT_TRUE(noDriver.err.starts_with("No usable graphics driver")) << noDriver.err;
    EXPECT_EQ(std::count(noDriver.err.begin(), noDriver.err.end(), '\n'), 1) << noDriver.err;
    // A run that fails must not leave a picture behind.
    EXPECT_FALSE(std::filesystem::exists(scratch / "none.png"));

    // A display named and not there: the game does not go on drawing into memory, unseen.
    Outcome noDisplay =
        RunProgram(scratch, "--fixed-step --frames 2",
                   "DISPLAY=:64999 WAYLAND_DISPLAY= SDL_VIDEODRIVER= LSAN_OPTIONS=" + VeskTest::WindowLeakOptions());
    EXPECT_EQ(noDisplay.status, 1);
    EXPECT_NE(noDisplay.err.find("No usable graphics driver: the display \":64999\" cannot be reached"),
              std::string::npos)
        << noDisplay.err;
    // An off-screen driver that the user asked for is taken as asked, a display named or not.
    Outcome chosen = RunProgram(
        scratch, "--fixed-step --frames 2 --screenshot " + scratch / "chosen.png",
        "DISPLAY=:64999 WAYLAND_DISPLAY= SDL_VIDEODRIVER=offscreen LSAN_OPTIONS=" + VeskTest::WindowLeakOptions());
    // DISPLAY is the same unreachable one as in the run above; naming the driver is what lets this
    // run succeed.
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_TRUE(std::filesystem::exists(scratch / "chosen.png")) << chosen.err;
}
