#include "player/Player.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <limits>
#include <string>

#include <CLI/CLI.hpp>

#include "core/modules/LuaModule.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/BundleData.h"
#include "engine/device/Activity.h"
#include "engine/device/DeviceInfo.h"
#include "engine/device/DevicePump.h"
#include "engine/device/Display.h"
#include "engine/device/InputScript.h"
#include "engine/foundation/Error.h"
#include "engine/foundation/SafeFile.h"
#include "engine/foundation/Settings.h"
#include "engine/navigation/NavMesh.h"
#include "engine/render/Gpu.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Scene.h"
#include "platform/ApmSystem.h"
#include "platform/PlatformPaths.h"
#include "platform/SimpleDownloader.h"
#include "player/RegisterAllTypes.h"
#include "player/ScriptRunner.h"
#include "player/activity/DesktopActivity.h"
#include "resources/ResDownloadHelper.h"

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

/// A count of 0 or more, refused in a few words (the library's own range check prints its limits
/// as long decimals).
CLI::Validator WholeCount() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::size_t used = 0;
            long long value = -1;
            try {
                value = std::stoll(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size() || value < 0 || value > std::numeric_limits<int>::max())
                return "expects a whole number of 0 or more, not '" + text + "'";
            return {};
        },
        "N");
}

/// "WxH", each side 1 to 16384 pixels.
CLI::Validator WindowSize() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 1 ||
                h < 1 || w > 16384 || h > 16384)
                return "expects WIDTHxHEIGHT in pixels (1 to 16384 each), not '" + text + "'";
            return {};
        },
        "WxH");
}

/// The scenes the application is built with, "Driver" (where the game boots) and "UGameStart"
/// among them: one bundle at the top of the package, loaded for the whole run.
constexpr const char* BuiltInScenesFile = "BuiltInScenes.ab";

/// Loads the built-in scenes for the run; raises Tessel::Error in one line when the package has none.
void OpenBuiltInScenes(const std::string& package) {
    const std::string path = package + "/" + BuiltInScenesFile;
    const std::string lead = package + " is no application package: " + BuiltInScenesFile;
    std::optional<Tessel::Bytes> bytes = Tessel::ReadWholeFile(path);
    if (!bytes) throw Tessel::Error(lead + " is missing");
    std::shared_ptr<const Tessel::BundleData> data;
    try {
        data = Tessel::BundleData::Read(std::move(*bytes), path);
    } catch (const std::exception& e) {
        throw Tessel::Error(lead + " is unreadable (" + e.what() + ")");
    }
    if (data->scenes().empty()) throw Tessel::Error(lead + " holds no scene");
    Tessel::Bundle::Open(std::move(data));
}

/// Opens the window, or the off-screen context, now: false when no driver gives one.
bool OpenGraphics() {
    return Tessel::Gpu::Instance().Ready();
}

/// Monitoring reports name this device as the device layer knows it; the desktop is on a local network.
void FillReportFacts() {
    using Plugins::Utils::ApmSystem;
    using Text = Tessel::Delegate<std::string()>;
    ApmSystem::deviceFacts = {
        .deviceUniqueIdentifier = Text::FromLambda([] { return Tessel::DeviceInfo::deviceUniqueIdentifier(); }),
        .deviceModel = Text::FromLambda([] { return Tessel::DeviceInfo::deviceModel(); }),
        .operatingSystem = Text::FromLambda([] { return Tessel::DeviceInfo::operatingSystem(); }),
        .internetReachability = Tessel::Delegate<Plugins::Utils::NetworkReachability()>::FromLambda(
            [] { return Plugins::Utils::NetworkReachability::ViaLocalAreaNetwork; }),
    };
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
    std::string size, screenshot, input;
    app.add_option("--size", size, "The window's size in pixels, WIDTHxHEIGHT (1280x720)")->check(WindowSize());
    app.add_option("--screenshot", screenshot, "Saves the last frame as a PNG file");
    app.add_option("--input", input,
                   "Timed touches, keys, messages, resizes, pause, focus and low memory; times in seconds from the "
                   "first frame")
        ->check(CLI::ExistingFile);
    std::string script;
    app.add_option("--script", script,
                   "Runs a Lua file as a coroutine in the game's environment once StartGame has returned; "
                   "quits when it ends")
        ->check(CLI::ExistingFile);
    app.add_flag("--headless", options.headless, "Run without a window");
    app.add_flag("--fixed-step", options.fixedStep, "Every frame lasts exactly 1/30 s and nothing sleeps");
    app.add_option("--frames", options.frames, "Quit after N frames")->check(WholeCount());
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
    if (!screenshot.empty()) options.screenshot = screenshot;
    if (!input.empty()) options.input = input;
    if (!script.empty()) options.script = script;
    if (!size.empty()) std::sscanf(size.c_str(), "%d%*c%d", &options.width, &options.height);
    return options;
}

int RunPlayer(const PlayerOptions& options) {
    // Taken before the window opens: the windowing library takes these signals for itself when nobody
    // has, and a stop asked for in that time would then end the game as a closed window does, with 0.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    if (options.settings) Tessel::Settings::Instance().LoadOverlayFile(*options.settings);
    if (options.package) Plugins::PlatformPaths::SetStreamingAssetsPath(*options.package);
    if (options.data) {
        Plugins::PlatformPaths::SetPersistentDataPath(*options.data);
        Tessel::BundleCache::Instance().SetDirectory(*options.data + "/Cache");  // the engine's bundle cache
    }
    std::optional<Tessel::InputScript> input;
    if (options.input) input = Tessel::InputScript::FromFile(*options.input);
    RegisterAllTypes();
    FillReportFacts();
    // The project's navigation areas by index, which baked data and the path finder's masks agree on.
    Tessel::NavMesh::SetAreaNames(Tessel::Settings::Instance().GetStringList("navigationAreas"));
    Tessel::Display::Instance().Configure(
        {.width = options.width, .height = options.height, .headless = options.headless, .title = "Vesk"});
    Tessel::InstallDevice();
    // Logic needs no graphics: a headless run without a screenshot never makes a context.
    if ((!options.headless || options.screenshot) && !OpenGraphics()) return 1;
    auto activity = Player::InstallDesktopActivity({.persistentDataPath = options.data.value_or(""),
                                                    .hasWindow = Tessel::Display::Instance().onScreen(),
                                                    .confirm = options.confirm});
    std::shared_ptr<const Tessel::InputScript> fed;
    if (input) {
        // Activity messages of the input go where the activity's own answers go.
        input->onMessage = Tessel::Delegate<void(std::string, std::string)>::FromLambda(
            [weak = std::weak_ptr(activity)](const std::string& method, const std::string& text) {
                if (auto held = weak.lock()) Tessel::Activity::PostMessage(held->callbackObject(), method, text);
            });
        // A game takes touches and keys once its scripts have started; before that they fall on the
        // boot's screens, which take none, and the writer of the input is told.
        if (options.package)
            input->landing =
                Tessel::Delegate<bool()>::FromLambda([] { return MMO::LuaModule::startGameReturns() > 0; });
        input->onUnlanded = Tessel::Delegate<void(std::string)>::FromLambda([](const std::string& line) {
            std::cerr << "vesk-player: " << line << " came before the game had started, so nothing took it\n";
        });
        fed = Tessel::InputScript::Install(std::move(*input));
    }
    Tessel::Clock::Instance().SetFixedStep(options.fixedStep);
    if (options.fixedStep) {
        // On the fixed step a frame's "real" second passes in no time at all, so a download's stall
        // cannot be measured: the loopback answer always comes, however many frames it takes.
        Plugins::Utils::SimpleDownloader::timeOutLimit = std::numeric_limits<float>::max();
        VeskEngine::Base::ResDownloadHelper::timeOutLimit = std::numeric_limits<float>::max();
    }
    if (options.package) {
        OpenBuiltInScenes(*options.package);
        Tessel::SceneManager::Instance().LoadScene("Driver");
    }
    std::optional<Player::ScriptRunner> script;
    if (options.script) script.emplace(*options.script);

    auto& loop = Tessel::FrameLoop::Instance();
    loop.AddHook(Tessel::Stage::Input, Tessel::Delegate<void()>::FromLambda([] { QuitOnSignal(); }));
    if (script) loop.AddHook(Tessel::Stage::Input, Tessel::Delegate<void()>::FromLambda([&script] { script->Step(); }));
    int status = loop.Run(options.frames);
    if (fed)
        for (const std::string& line : fed->Unreached())
            std::cerr << "vesk-player: " << line << " was not played: the run ended before its time\n";
    if (options.screenshot) {
        // The state the last frame left, drawn once more: a window has shown it already.
        auto& pipeline = Tessel::RenderPipeline::Instance();
        pipeline.CaptureScreenshot(*options.screenshot);
        pipeline.RenderFrame();
        if (!pipeline.screenshotSaved() && status == 0) status = 1;  // the console has said why
    }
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
