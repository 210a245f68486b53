// vesk-serve: serves an update-server tree on loopback, with head images and monitoring reports.
#include <CLI/CLI.hpp>

#include <csignal>
#include <filesystem>
#include <iostream>

#include "serve/StandInServer.h"

// Returns 2 for bad arguments or a missing tree, 1 when the server cannot listen, and 0 after an
// end signal.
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
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help is also a kind of ParseError, so it is caught first and ends with success.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "vesk-serve: " << e.what() << " (see --help)\n";
        return 2;
    }
    std::error_code ec;
    // The error code makes an unreadable or absent path a plain false instead of an exception.
    if (!std::filesystem::is_directory(options.root, ec)) {
        std::cerr << "vesk-serve: " << options.root << " is not a folder\n";
        return 2;
    }

    // Wait for the end signal on this thread; the server's threads must not take it.
    sigset_t ends;
    sigemptyset(&ends);
    sigaddset(&ends, SIGINT);
    sigaddset(&ends, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this must come before Start.
    // sigwait also needs the signals blocked, or their default action would end the process.
    pthread_sigmask(SIG_BLOCK, &ends, nullptr);

    Vesk::Serve::StandInServer server(options);
    // Set before Start, so that no early report goes unprinted.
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
    // Printed after Start, because a port of 0 is replaced by the real one there. The flush lets a
    // program reading the output see the address at once.
    std::cout << "vesk-serve: serving " << options.root << " at " << server.Url("/") << std::endl;
    int signal = 0;
    sigwait(&ends, &signal);
    server.Stop();
    return 0;
}
