// Applies any bytes as an update package, as the game updater does once a download has passed its
// digest: extracts it under the persistent resource root, reads its file list into the local table
// and records the package. Nothing may be written outside that root, and nothing may be made there
// but plain files and folders.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/BaseLogger.h"
#include "platform/PathUtils.h"
#include "platform/PlatformPaths.h"
#include "update/GameUpdater.h"
#include "update/GameVersionMgr.h"

using namespace Vesk::VeskEngine::Base;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    static const fs::path root = fs::temp_directory_path() / ("vesk-apply-package-" + std::to_string(::getpid()));
    static const bool rooted = [] {
        Vesk::Plugins::PlatformPaths::SetPersistentDataPath(root.string());
        return true;
    }();
    (void)rooted;
    const fs::path target = Vesk::Plugins::Utils::PathUtils::resRoot();
    fs::remove_all(root);
    fs::create_directories(target);

    auto& mgr = GameVersionMgr::Instance();
    mgr.InitLocalGameVerionFilePath((target / "GameVersion_local.txt").string());
    mgr.InitLocalVersion("#version,1,0,0\n");
    mgr.InitServerVersion("#version,1,0,0\n#list.zip,0123456789abcdef0123456789abcdef,1,0\n");
    GameUpdater::ApplyPkg("list.zip", Tessel::Bytes(data, data + size), [](float, float) {});

    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const auto status = fs::symlink_status(item.path());
        if (!fs::is_regular_file(status) && !fs::is_directory(status)) std::abort();
    }
    for (const auto& item : fs::directory_iterator(root))
        if (item.path() != target && item.path() != root / "log") std::abort();  // the logger's own folder
    fs::remove_all(root);
    return 0;
}
