// vesk-serve: serves an update-server tree on loopback, with head images and monitoring reports, and
// a game server that echoes packets or plays the sample game's side.
#include <CLI/CLI.hpp>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "engine/foundation/Settings.h"
#include "engine/scene/Console.h"
#include "net/server/GameServer.h"
#include "serve/SampleGame.h"
#include "serve/StandInServer.h"

namespace {

using Vesk::VeskEngine::Base::GameServer;

/// The game server on loopback, echoing or with the sample game's logic; prints its port, and each
/// client that comes and goes.
std::unique_ptr<GameServer> StartGameServer(int port, Vesk::Serve::SampleGame* game) {
    Tessel::Console::Instance().AddListener(Tessel::Console::Listener::FromLambda(
        [](const std::string& message, const std::string&, Tessel::LogKind) { std::cerr << message << std::endl; }));
    GameServer::Presence say = [](GameServer&, GameServer::ClientId id, bool in) {
        std::cout << "game client " << id << (in ? " connected" : " gone") << std::endl;
    };
    auto server = game ? std::make_unique<GameServer>(game->Handler(), game->Presence(say))
                       : std::make_unique<GameServer>(GameServer::Echo(), say);
    port = server->Start({Vesk::VeskEngine::Base::IPAddress::Loopback(), port});
    std::cout << "vesk-serve: game server at 127.0.0.1:" << port << std::endl;
    return server;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app(
        "Serves an update-server tree written by vesk-pack on loopback: its files by path, head images "
        "under /heads/, and monitoring reports posted under /api/apm/ (printed, one line each).",
        "vesk-serve");
    Vesk::Serve::StandInServer::Options options;
    app.add_option("TREE", options.root, "the server tree (OUT/server)")->required();
    app.add_option("--port", options.port, "port to listen on; 0 picks a free one and prints it")
        ->check(CLI::Range(0, 65535));
    app.add_option("--heads", options.heads, "folder of head images (default: TREE/heads)");
    std::optional<int> gamePort;
    app.add_option("--game-port", gamePort,
                   "also serve the game protocol, echoing every packet, on this port; 0 picks a free one")
        ->check(CLI::Range(0, 65535));
    bool sample = false;
    app.add_flag("--sample-game", sample,
                 "the game server logs accounts in and relays chat as the sample game's server does");
    std::string settings;
    app.add_option("--settings", settings, "JSON laid over the compiled-in settings (the packet scramble table)")
        ->check(CLI::ExistingFile);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "vesk-serve: " << e.what() << " (see --help)\n";
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(options.root, ec)) {
        std::cerr << "vesk-serve: " << options.root << " is not a folder\n";
        return 2;
    }

    // Wait for the end signal on this thread; the server's threads must not take it.
    sigset_t ends;
    sigemptyset(&ends);
    sigaddset(&ends, SIGINT);
    sigaddset(&ends, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ends, nullptr);

    Vesk::Serve::SampleGame sampleGame;
    std::unique_ptr<GameServer> game;
    try {
        if (!settings.empty()) Tessel::Settings::Instance().LoadOverlayFile(settings);
        if (gamePort) game = StartGameServer(*gamePort, sample ? &sampleGame : nullptr);
    } catch (const std::exception& e) {
        std::cerr << "vesk-serve: " << e.what() << "\n";
        return 1;
    }

    Vesk::Serve::StandInServer server(options);
    server.OnReport([](const Vesk::Serve::Report& report) {
        std::string line = "report " + report.path;
        for (const auto& [name, value] : report.fields) line += " " + name + "=" + value;
        std::cout << line << std::endl;
    });
    try {
        server.Start();
    } catch (const std::exception& e) {
        std::cerr << "vesk-serve: " << e.what() << "\n";
        return 1;
    }
    std::cout << "vesk-serve: serving " << options.root << " at " << server.Url("/") << std::endl;
    int signal = 0;
    sigwait(&ends, &signal);
    server.Stop();
    if (game) game->Stop();
    return 0;
}
