#include "player/Player.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <iostream>

#include <CLI/CLI.hpp>

#include "engine/assets/BundleCache.h"
#include "engine/foundation/Settings.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "platform/PlatformPaths.h"
#include "player/RegisterAllTypes.h"
#include "player/activity/DesktopActivity.h"

namespace Vesk {

namespace {

std::atomic<int> stopSignal{0};

extern "C" void OnStopSignal(int signal) {
    stopSignal.store(signal);
}

/// Ends the loop from the frame's first stage once a stop signal has arrived: a handler may only
/// set a flag.
void QuitOnSignal() {
    if (int signal = stopSignal.load()) Tessel::FrameLoop::Instance().Quit(128 + signal);
}

}  // namespace

std::variant<PlayerOptions, PlayerExit> ParsePlayerOptions(int argc, const char* const* argv) {
    PlayerOptions options;
    std::string package, data, settings;
    CLI::App app{"Runs the game client.", "vesk-player"};
    app.add_option("--package", package, "Packaged files (read only)")->check(CLI::ExistingDirectory);
    app.add_option("--data", data, "Persistent data");
    app.add_option("--settings", settings, "A JSON object laid over the compiled-in settings")
        ->check(CLI::ExistingFile);
    std::string confirm;
    app.add_option("--confirm", confirm, "Answers native dialogs where nobody can: retry or exit")
        ->check(CLI::IsMember({"retry", "exit"}));
    app.add_flag("--headless", options.headless, "Run without a window");
    app.add_flag("--fixed-step", options.fixedStep, "Every frame lasts exactly 1/30 s and nothing sleeps");
    app.add_option("--frames", options.frames, "Quit after N frames")->check(CLI::NonNegativeNumber);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return PlayerExit{0, app.help()};
    } catch (const CLI::ParseError& e) {
        return PlayerExit{2, e.what()};
    }
    if (!package.empty()) options.package = package;
    if (!data.empty()) options.data = data;
    if (!settings.empty()) options.settings = settings;
    if (!confirm.empty()) options.confirm = confirm;
    return options;
}

int RunPlayer(const PlayerOptions& options) {
    if (options.settings) Tessel::Settings::Instance().LoadOverlayFile(*options.settings);
    if (options.package) Plugins::PlatformPaths::SetStreamingAssetsPath(*options.package);
    if (options.data) {
        Plugins::PlatformPaths::SetPersistentDataPath(*options.data);
        Tessel::BundleCache::Instance().SetDirectory(*options.data + "/Cache");  // the engine's bundle cache
    }
    RegisterAllTypes();
    Player::InstallDesktopActivity({.persistentDataPath = options.data.value_or(""),
                                    .hasWindow = false,  // no window yet: dialogs are printed and answered
                                    .confirm = options.confirm});
    Tessel::Clock::Instance().SetFixedStep(options.fixedStep);

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    auto& loop = Tessel::FrameLoop::Instance();
    loop.AddHook(Tessel::Stage::Input, Tessel::Delegate<void()>::FromLambda([] { QuitOnSignal(); }));
    int status = loop.Run(options.frames);
    loop.SendQuit();
    return status;
}

int PlayerMain(int argc, const char* const* argv) {
    auto parsed = ParsePlayerOptions(argc, argv);
    if (auto* exit = std::get_if<PlayerExit>(&parsed)) {
        (exit->status == 0 ? std::cout : std::cerr)
            << (exit->status == 0 ? "" : "vesk-player: ") << exit->text << (exit->text.ends_with('\n') ? "" : "\n");
        return exit->status;
    }
    try {
        return RunPlayer(std::get<PlayerOptions>(parsed));
    } catch (const std::exception& e) {
        std::cerr << "vesk-player: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace Vesk
