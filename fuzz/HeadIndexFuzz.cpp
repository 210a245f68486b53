// The head-image cache index on arbitrary bytes: the cache starts over it, touches and adds a file,
// saves and cleans. Whatever the index names, nothing outside the cache folder may go.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/Console.h"
#include "platform/BaseLogger.h"
#include "ui/head/ResFileHelper.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Set up once per process. The process id in the name keeps fuzzers running in parallel out of
    // each other's folders.
    static const fs::path root = [] {
        Tessel::Console::Instance().SetEcho(false);
        Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
        return fs::temp_directory_path() / ("vesk-head-index-" + std::to_string(::getpid()));
    }();
    const fs::path cache = root / "cache";
    // Starting from an empty tree keeps one input's b.png and saved index from reaching the next.
    fs::remove_all(root);
    fs::create_directories(cache / "info");
    fs::create_directories(cache / "sub");
    // Two files the index must not be able to remove: one beside the cache folder, as "../outside"
    // would name it, and one in a subfolder, as "sub/inner" would.
    std::ofstream(root / "outside") << "x";
    std::ofstream(cache / "sub" / "inner") << "x";
    std::ofstream(cache / "a.png") << "x";
    std::ofstream(cache / "info" / "info.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        // The inner scope ends the helper before the check below, so its destructor's work is
        // covered too.
        Vesk::VeskEngine::UI::ResFileHelper helper(cache.string(), 2, "info", "info.dat");
        for (const auto& name : helper.fileInfo().fileList())
            if (!Vesk::VeskEngine::UI::ResFileInfo::IsSafeName(name)) std::abort();
        helper.GetFileContent("a.png");
        const std::string bytes = "y";
        helper.AddFileContent("b.png", Tessel::AsBytes(bytes));
        helper.fileInfo().Save();
        helper.Clean();
    }
    // Only the two guarded files are checked; a.png and b.png belong to the cache, which may drop
    // them.
    if (!fs::exists(root / "outside") || !fs::exists(cache / "sub" / "inner")) std::abort();
    fs::remove_all(root);
    return 0;
}
