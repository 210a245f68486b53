// The pooled loader's everyday costs: the native allocations of one request, serve and release once
// its pools are warm, and one loader turn with 10,000 clients served against 100, over the same 20
// models.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "base/TimeHelper.h"
#include "engine/assets/BundleCache.h"
#include "engine/foundation/Bytes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/scene/Clock.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "luahost/StrForNH.h"
#include "pack/BundleWriter.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "resources/ResManager.h"
#include "support/Figures.h"
#include "world/duck/DuckClient.h"
#include "world/duck/DuckLoadMgr.h"
#include "world/duck/DuckResult.h"

using namespace Vesk::VeskEngine::Game;
using namespace VeskBench;
namespace fs = std::filesystem;

namespace {

// Measures a pooled loader in two ways: heap allocations per reuse of a model, and the time of its
// turns with many or few clients. The replaced operator new at the bottom feeds this counter from
// all threads, and AllocationsPerCycle reads it before and after its measured cycles. Both
// measurements call Init, let Clients load and wait, do their work, and end with Release, so each
// starts on a new loader. PackModels has to run first, because it writes the bundles and fills the
// ids that the clients request.
std::atomic<std::uint64_t> allocations{0};

constexpr float kFrame = 1.0f / 30;
constexpr int kModels = 20;

/// A client in range that makes each completed request current.
struct Client : ILen, ILoad {
    std::shared_ptr<DuckResult> handle;
    bool served = false;
    // The same distance for everyone, so no client is nearer than another.
    float GetLen(Tessel::Transform*) override { return 1; }
    void OK() override {
        handle->Combine();
        // Set only when Combine has really produced an object; the waiting loops below watch this
        // flag.
        served = handle->ob() != nullptr;
    }
    void Crash(const std::string&) override {}
};

std::vector<int> ids;

void PackModels(const fs::path& root) {
    Vesk::VeskEngine::Utils::StrForNH::AddStr("");
    for (int i = 0; i < kModels; ++i) {
        const std::string path = "MMO/Model/Bench" + std::to_string(i);
        const std::string stem = "Bench" + std::to_string(i);
        const auto packed = VeskPack::PackBundle(
            path + ".ab",
            {{stem + ".template.json", Tessel::ToBytes(R"({"children": [{"name": "a"}, {"name": "b"}]})")}});
        // The path names a file stem, so its parent, MMO/Model, is the folder that must exist
        // before the stream opens.
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / (path + ".ab"), std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.bytes.data()),
                   static_cast<std::streamsize>(packed.bytes.size()));
        // Kept in model order, so ids[i] stands for Bench i.
        ids.push_back(Vesk::VeskEngine::Utils::StrForNH::AddStr(path));
    }
}

void Frame() {
    Tessel::FrameLoop::Instance().RunFrame();
    Vesk::VeskEngine::Base::ResManager::Instance().Update();
    Vesk::VeskEngine::Base::TimeHelper::Update();
    DuckLoadMgr::Instance()->Update(kFrame);
}

std::vector<std::shared_ptr<Client>> Clients(int count) {
    std::vector<std::shared_ptr<Client>> clients;
    for (int i = 0; i < count; ++i) {
        auto c = std::make_shared<Client>();
        c->handle = DuckLoadMgr::Instance()->GenDuckResult(c, c, 1, {});
        // Requests go round the models in turn: client 23 asks for Bench3, as client 3 does.
        c->handle->ReadyToWork(ids[static_cast<std::size_t>(i % kModels)]);
        clients.push_back(c);
    }
    // Loads take frames; once the models are in, each turn makes at most one copy.
    for (int frame = 0; frame < 200 + 2 * count; ++frame) {
        bool all = true;
        for (const auto& c : clients) all = all && c->served;
        if (all) break;
        // Whole frames run only for the first 200 passes, while bundles may still be loading;
        // after that the loader's own turn is enough to hand out copies.
        if (frame < 200)
            Frame();
        else
            DuckLoadMgr::Instance()->Update(kFrame);
    }
    return clients;
}

// Handles are deleted while the clients still hold them, and the loader is torn down after that.
// The flush comes last so that objects destroyed on the way are gone before the next measurement.
void Release(std::vector<std::shared_ptr<Client>>& clients) {
    for (auto& c : clients) c->handle->Del();
    clients.clear();
    DuckLoadMgr::Instance()->Destroy();
    Tessel::Object::FlushDestroyed();
}

double AllocationsPerCycle() {
    DuckLoadMgr::Init();
    auto clients = Clients(1);
    auto& c = *clients[0];
    const int id = ids[0];
    auto cycle = [&] {
        c.handle->Dispose();  // parks the copy
        c.served = false;
        c.handle->ReadyToWork(id);
        // Five turns make one full round of the loader's shards, so the client's own shard gets
        // its turn whichever it is.
        for (int turn = 0; turn < 5 && !c.served; ++turn) DuckLoadMgr::Instance()->Update(kFrame);
    };
    // Warm-up: the pools reach their steady size before counting starts.
    for (int i = 0; i < 10; ++i) cycle();
    constexpr int rounds = 100;
    const auto before = allocations.load();
    for (int i = 0; i < rounds; ++i) cycle();
    // Taken before Release, so that teardown adds nothing to the count.
    const auto made = allocations.load() - before;
    // Copied out now because Release destroys the client that c refers to.
    const bool served = c.served;
    Release(clients);
    // The division is done in double, so a single allocation in 100 cycles still shows as 0.01. A
    // loader that failed to serve the last cycle gets a huge figure instead of a flattering zero.
    return served ? static_cast<double>(made) / rounds : 1e9;
}

/// One full round of the five shards with `count` clients served.
void Turns(benchmark::State& state, int count) {
    DuckLoadMgr::Init();
    auto clients = Clients(count);
    // Loading and copying are finished by now, so only the loader turns are timed.
    for (auto _ : state)
        for (int i = 0; i < 5; ++i) DuckLoadMgr::Instance()->Update(kFrame);
    Release(clients);
}

}  // namespace

// Replaces the global form; the default array and nothrow forms end up here too, so they are
// counted. Direct malloc calls are not.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // new must not return null even for size 0, whereas malloc(0) may, so at least one byte is
    // requested.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory comes from malloc above, so both delete forms must end in free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    const fs::path dir = fs::temp_directory_path() / ("vesk-bench-pool-" + std::to_string(::getpid()));
    fs::create_directories(dir / "pkg");
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(dir.string());
    Vesk::Plugins::PlatformPaths::SetStreamingAssetsPath((dir / "pkg").string());
    Tessel::BundleCache::Instance().SetDirectory(dir / "Cache");
    Tessel::RegisterSceneTypes(Tessel::TypeRegistry::Instance());
    Tessel::Clock::Instance().SetFixedStep(true);
    PackModels(dir / "pkg");
    Figure("pool.allocs", 0, AllocationsPerCycle);
    Ratio(
        "pool.idle", 2.0, [](benchmark::State& s) { Turns(s, 10000); }, [](benchmark::State& s) { Turns(s, 100); });
    const int status = Main(argc, argv);
    fs::remove_all(dir);
    return status;
}
