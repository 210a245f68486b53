// Applies any bytes as an update package: extracts it into a folder and reads its file list. Nothing
// may be written outside that folder, and nothing may be made there but plain files and folders.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "platform/BaseLogger.h"
#include "update/GameVersionEntryUtils.h"
#include "update/ZipletExtensions.h"

using namespace Vesk::VeskEngine::Base;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    static const fs::path root = fs::temp_directory_path() / ("vesk-apply-package-" + std::to_string(::getpid()));
    const fs::path target = root / "res";
    fs::remove_all(root);
    fs::create_directories(target);

    std::string error;
    if (auto zip = ZipArchive::Open(Tessel::Bytes(data, data + size), error)) {
        const std::unordered_set<std::string> ignored{"list.txt"};
        std::string message;
        ZipletExtensions::ExtractAllEx(
            *zip, target.string(), [](float) {}, &ignored, message);
        if (auto list = ZipletExtensions::GetEntryStrContent(*zip, "list.txt"))
            GameVersionEntryUtils::GenResVerDictByStr(*list);
    }
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const auto status = fs::symlink_status(item.path());
        if (!fs::is_regular_file(status) && !fs::is_directory(status)) std::abort();
    }
    for (const auto& item : fs::directory_iterator(root))
        if (item.path() != target) std::abort();
    fs::remove_all(root);
    return 0;
}
