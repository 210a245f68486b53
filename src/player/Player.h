#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace Vesk {

/// What the command line asks of the player.
struct PlayerOptions {
    std::optional<std::string> package;       // packaged files, read only
    std::optional<std::string> data;          // persistent data
    std::optional<std::string> settings;      // a JSON object laid over the compiled-in settings
    std::optional<std::string> confirm;       // "retry" or "exit": answers dialogs where nobody can
    std::optional<std::string> screenshot;    // a PNG file of the last frame
    std::optional<std::string> input;         // timed input, as InputScript reads it
    std::optional<std::string> script;        // a Lua file to run once the game has started
    std::int32_t width = 1280, height = 720;  // the window's, or the off-screen picture's
    bool headless = false;                    // no window even where there is a display
    bool fixedStep = false;
    std::int32_t frames = -1;  // negative: until something quits
};

/// The command line cannot be run: `text` is what to print and `status` the exit status (0 for
/// --help, whose text goes to standard output; otherwise one line for standard error).
struct PlayerExit {
    int status = 0;
    std::string text;
};

/// Reads the command line; an option that is unknown, misspelt or out of range is a PlayerExit.
std::variant<PlayerOptions, PlayerExit> ParsePlayerOptions(int argc, const char* const* argv);

/// Lays the settings over the defaults, describes every class, opens the window (unless headless),
/// boots the game from the package's launcher scene when a package is given, and runs the frame
/// loop until the frames are done or something quits; then saves the screenshot. Returns the exit status: 1 when a
/// picture is wanted and no graphics driver gives one (the display has said so in one line). Raises Tessel::Error when
/// the settings or the input file cannot be read, or the package holds no built-in scenes. SIGINT and SIGTERM end the
/// loop after the current frame.
int RunPlayer(const PlayerOptions& options);

/// The whole program: parses, runs, and turns each failure into one line on standard error.
int PlayerMain(int argc, const char* const* argv);

}  // namespace Vesk
