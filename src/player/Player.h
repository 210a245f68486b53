#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace Vesk {

/// What the command line asks of the player.
struct PlayerOptions {
    std::optional<std::string> package;   // packaged files, read only
    std::optional<std::string> data;      // persistent data
    std::optional<std::string> settings;  // a JSON object laid over the compiled-in settings
    std::optional<std::string> confirm;   // "retry" or "exit": answers dialogs where nobody can
    bool headless = false;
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

/// Lays the settings over the defaults, describes every class and runs the frame loop until the
/// frames are done or something quits. Returns the exit status; raises Tessel::Error when the
/// settings cannot be read. SIGINT and SIGTERM end the loop after the current frame.
int RunPlayer(const PlayerOptions& options);

/// The whole program: parses, runs, and turns each failure into one line on standard error.
int PlayerMain(int argc, const char* const* argv);

}  // namespace Vesk
