// The resource manager's everyday costs against the cache's size: a cached load and its release,
// and the per-frame update between sweeps, with 100,000 items cached against 100.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/TextAsset.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "resources/ResCachePool.h"
#include "resources/ResItem.h"
#include "resources/ResManager.h"
#include "support/Figures.h"

using namespace Vesk::VeskEngine::Base;
using namespace VeskBench;
namespace fs = std::filesystem;

namespace {

std::string PathOf(int i) {
    return "Vesk/Res/Group" + std::to_string(i % 97) + "/file" + std::to_string(i) + ".ab";
}

/// Fills the manager's cache with exactly `count` items holding a plain object each; the first
/// 100 paths are the same whatever the count.
void CacheItems(int count) {
    auto& pool = ResManager::Instance().cachePool();
    if (static_cast<int>(pool.size()) == count) return;
    pool.ClearAll();
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<ResItem>();
        const std::string path = PathOf(i);
        item->ResSet(Tessel::Object::New<Tessel::TextAsset>(),
                     std::make_shared<ResSetParam>(item, path, RIContentType::RICT_RESOBJ, false),
                     ResSetFinished::FromLambda([](const std::shared_ptr<ResSetParam>&) {}));
        pool.AddResItem(path, item);
    }
}

void Released(const LoadResult& result) {
    result.item->ReleaseRef();
}

/// LoadRes of each of the 100 paths, answered from the cache inside the call, then released.
void Hits(benchmark::State& state, int cached) {
    CacheItems(cached);
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i) paths.push_back(PathOf(i));
    const LoadFinished onLoaded(&Released);
    for (auto _ : state)
        for (const auto& path : paths)
            ResManager::Instance().LoadRes(std::make_shared<LoadParam>(path, onLoaded, std::any(), LoadPriority::Normal,
                                                                       BaseResLoadType::BRLT_ABCacheLoad,
                                                                       RIContentType::RICT_RESOBJ));
}

/// The frame's update with nothing queued and no sweep due.
void Idle(benchmark::State& state, int cached) {
    CacheItems(cached);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) ResManager::Instance().Update();
}

}  // namespace

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    const fs::path dir = fs::temp_directory_path() / ("vesk-bench-res-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(dir.string());
    Ratio(
        "res.hit", 2.0, [](benchmark::State& s) { Hits(s, 100000); }, [](benchmark::State& s) { Hits(s, 100); });
    Ratio(
        "res.idle", 1.5, [](benchmark::State& s) { Idle(s, 100000); }, [](benchmark::State& s) { Idle(s, 100); });
    const int status = Main(argc, argv);
    fs::remove_all(dir);
    return status;
}
