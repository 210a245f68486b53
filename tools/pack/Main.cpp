// vesk-pack SOURCE OUT [--previous OLD_OUT] [--base-url URL] [--settings FILE]: turns a source tree into the
// application package (OUT/package) and the update server's tree (OUT/server).
#include <CLI/CLI.hpp>

#include <cstdio>

#include "engine/foundation/Settings.h"
#include "pack/BundleWriter.h"
#include "pack/Packer.h"

using namespace VeskPack;

namespace {

// Errors go to standard error, apart from the progress on standard output. The result is the exit
// status, so main returns it directly.
int Fail(const std::string& message) {
    std::fprintf(stderr, "vesk-pack: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Turns a source tree into an application package (OUT/package) and an update server's tree "
        "(OUT/server)."};
    PackOptions options;
    // Held as a plain string first, so that an absent option leaves `options.previous` untouched.
    std::string previous;
    app.add_option("SOURCE", options.source, "the source tree")->required();
    app.add_option("OUT", options.out, "where OUT/package and OUT/server are written, replacing what is there")
        ->required();
    app.add_option("--previous", previous,
                   "OUT of the release before: unchanged files keep their revisions, and update packages carry "
                   "what changed");
    app.add_option("--base-url", options.baseUrl, "the update server's address in the URL list")->capture_default_str();
    std::string settings;
    app.add_option("--settings", settings,
                   "a JSON object laid over the compiled-in settings, as the player's option of that name: the "
                   "scramble table and key of the script and protocol bundles come from there");
    try {
        // In CLI11 CallForHelp derives from ParseError, so it has to be caught first; otherwise
        // --help would be reported as a failure.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(std::string(e.what()) + " (see --help)");
    }
    if (!previous.empty()) options.previous = previous;
    try {
        // The settings are one shared instance and not part of `options`, so the overlay must be
        // loaded before Pack starts. A failure is reported with the settings file's name in front.
        if (!settings.empty()) Tessel::Settings::Instance().LoadOverlayFile(settings);
    } catch (const std::exception& e) {
        return Fail(settings + ": " + e.what());
    }

    try {
        // Flushing after each line shows progress as it happens even when standard output is a
        // pipe, which the C library would otherwise fill in large blocks.
        const PackSummary summary = Pack(options, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        std::printf("release %d: %zu bundles, %zu files in the package, %zu on the server, %zu update packages\n",
                    summary.revision, summary.bundles, summary.packaged, summary.served, summary.updatePackages);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}
