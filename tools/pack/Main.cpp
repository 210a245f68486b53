// vesk-pack SOURCE OUT: packs every bundle folder of a source tree into OUT/package.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/foundation/SafeFile.h"
#include "pack/BundleWriter.h"
#include "pack/ScrambledBundle.h"
#include "pack/SourceTree.h"

namespace fs = std::filesystem;
using namespace VeskPack;

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "vesk-pack: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Turns a source tree into the files of an application package."};
    std::string source, out;
    app.add_option("SOURCE", source, "the source tree")->required();
    app.add_option("OUT", out, "where OUT/package is written")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(e.what());
    }

    try {
        const auto bundles = FindBundleFolders(source);
        std::set<std::string> names;
        for (const auto& b : bundles) names.insert(b.name);
        const fs::path package = fs::path(out) / "package";
        std::size_t done = 0;
        for (const auto& b : bundles) {
            std::printf("[%zu/%zu] %s\n", ++done, bundles.size(), b.name.c_str());
            std::fflush(stdout);
            PackedBundle packed = PackMarkedBundleFolder(b.folder, b.name);
            for (const auto& [dependency, file] : packed.dependencies)
                if (!names.count(dependency))
                    throw SourceError((b.folder / file).string(),
                                      "refers to the bundle " + dependency + ", which the source tree does not have");
            const fs::path target = package / b.name;
            std::error_code error;
            fs::create_directories(target.parent_path(), error);
            std::string reason;
            if (error || !Tessel::ReplaceFile(target.string(), packed.bytes, &reason))
                return Fail(target.string() + ": " + (error ? error.message() : reason));
        }
        std::printf("packed %zu bundles into %s\n", bundles.size(), package.string().c_str());
    } catch (const SourceError& e) {
        return Fail(e.what());
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}
