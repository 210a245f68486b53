// A crowd of dressed avatars walking with name plates, driven from Lua as a game drives it, in
// frames that update everything but draw nothing: each avatar is a skinned body with its controller
// blending idle and run, two swords on their bones and a wing on its back.
//   crowd.scale   the median frame with 1,000 avatars against the median frame with 100 (linear is
//                 10); the ratio of the fastest frames is printed beside it
//   crowd.allocs  native allocations per steady frame with 200 avatars and 10 new floating numbers

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "CrowdWorld.h"
#include "engine/assets/BundleCache.h"
#include "engine/reflect/LuaFunction.h"
#include "engine/script/ScriptMachine.h"
#include "platform/BaseLogger.h"
#include "platform/PlatformPaths.h"
#include "support/Figures.h"

using namespace VeskBench;
namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> allocations{0};

constexpr float kFrame = CrowdWorld::kFrame;

constexpr const char* kCrowd = R"lua(
    local SC, N, V = MMO.SC, MMO.NickUI, Tessel.Vector3
    local shown = { true, true, true, true, true, true, true }
    local none = {}
    crowd = {}
    function Spawn(n, cast)
        local views = SC.SCVMgr.Instance
        for i = 1, n do
            local v = views:GenSCV(1)
            local ob = Dressed(cast, nil)
            ob.ridePath, ob.rideMatPath, ob.rideAnimPath = 0, 0, 0  -- walking, not riding
            v:ReadyToWork(ob)
            -- Lanes 3 apart and rows 40 apart: walkers never meet, so their picking capsules never
            -- overlap (the physics world tracks overlapping pairs, which a dense crowd would measure).
            local home = V((i % 100) * 3, 0, (i // 100) * 40)
            v.pos = home
            v:BindCollider(i)  -- placed first: a thousand capsules made at one point would all overlap
            local pad = N.NickMgr.Instance:BindHeadPad(v, i % 2)
            pad:SetText("Walker " .. i)
            pad:SetBlood(0.75, 0)
            pad:SetShow(shown)
            -- Legs of different lengths, so that walkers turn on different frames.
            crowd[i] = { view = v, a = home, b = home + V(0, 0, 10 + i % 17), out = false }
        end
    end
    function Tick(dt)
        for i = 1, #crowd do
            local c = crowd[i]
            local v = c.view
            if not v.moving then
                c.out = not c.out
                v:MoveTo(c.out and c.b or c.a, nil)
            end
            v:Update(dt)
        end
    end
    local up = V(0, 120, 0)
    function Hits(count)
        local nick = N.NickMgr.Instance
        for k = 1, count do
            local c = crowd[(k * 37) % #crowd + 1]
            nick:FlyNum(k * 1237, 100, none, false, c.view.pos, up, 30, 0.3, k % 3, 1)
        end
    end
    function Clear()
        N.NickMgr.Instance:Clear()
        for i = 1, #crowd do crowd[i].view:Del() end
        crowd = {}
    end
)lua";

struct Crowd {
    Tessel::ScriptMachine lua;
    Tessel::LuaFunction tick, hits;
    Cast cast;

    explicit Crowd(const Cast& cast_) : cast(cast_) {
        lua.Run(CrowdWorld::kPrelude);
        lua.Run("cast = {hero = " + std::to_string(cast.hero) + ", sword = " + std::to_string(cast.sword) +
                ", wing = " + std::to_string(cast.wing) + ", horse = " + std::to_string(cast.horse) +
                ", grey = " + std::to_string(cast.grey) + ", heroAnim = " + std::to_string(cast.heroAnim) +
                ", horseAnim = " + std::to_string(cast.horseAnim) + "}");
        lua.Run(kCrowd);
        tick = lua.Globals().GetFunction("Tick");
        hits = lua.Globals().GetFunction("Hits");
    }
    /// Spawns and runs frames until every piece and plate has its copy (the loader makes one a turn).
    void Spawn(int n) {
        lua.Run("Spawn(" + std::to_string(n) + ", cast)");
        auto waiting = [this] {
            std::size_t count = 0;
            for (int id : {cast.hero, cast.sword, cast.wing, cast.horse, cast.grey, cast.heroAnim,
                           MMO::NickUI::NickDefine::resPath[0], MMO::NickUI::NickDefine::resPath[1]})
                if (auto res = Vesk::VeskEngine::Game::DuckLoadMgr::Instance()->FindRes(id))
                    count += res->waitCount();
                else
                    ++count;
            return count;
        };
        for (int i = 0; i < 100; ++i) Step(0);
        for (int i = 0; waiting() > 0 && i < 20000; ++i)
            Vesk::VeskEngine::Game::DuckLoadMgr::Instance()->Update(kFrame);
        for (int i = 0; i < 10; ++i) Step(0);
    }
    void Step(int numbers) {
        tick.Call<void>(kFrame);
        if (numbers) hits.Call<void>(numbers);
        CrowdWorld::Frame();
    }
    void Clear() {
        lua.Globals().GetFunction("Clear").Call<void>();
        CrowdWorld::Frame();
    }
};

Crowd* crowd = nullptr;

/// Appends the time of each of `frames` steady frames of a crowd of `count`, in seconds.
void TimeFrames(int count, int frames, std::vector<double>& took) {
    crowd->Spawn(count);
    for (int i = 0; i < 10; ++i) crowd->Step(0);  // the first walks start and the blends settle
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        crowd->Step(0);
        took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    crowd->Clear();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

/// The two crowds take turns, so that a change in the machine's load falls on both; every frame is
/// timed on its own, and the figure is the large crowd's median frame over the small one's.
int ScaleFigure() {
    constexpr int rounds = 9, frames = 60;  // enough frames for a median that a busy machine moves little
    std::vector<double> large, small;
    large.reserve(rounds * frames);  // the timings allocate nothing while frames run
    small.reserve(rounds * frames);
    for (int r = 0; r < rounds; ++r) {
        TimeFrames(1000, frames, large);
        TimeFrames(100, frames, small);
    }
    const double median = Median(large) / Median(small);
    const double fastest = Fastest(large) / Fastest(small);
    constexpr double goal = 12;
    std::printf("crowd.scale %.2f %.2f fastest %.2f\n", median, goal, fastest);
    if (std::getenv("VESK_BENCH_FRAMES"))
        std::fprintf(stderr, "crowd.scale frames (us): 1000 median %.0f fastest %.0f, 100 median %.0f fastest %.0f\n",
                     Median(large) * 1e6, Fastest(large) * 1e6, Median(small) * 1e6, Fastest(small) * 1e6);
    return median <= goal ? 0 : 1;
}

double AllocationsPerFrame() {
    crowd->Spawn(200);
    for (int i = 0; i < 300; ++i) crowd->Step(10);  // the pools fill while numbers come and go
    constexpr int frames = 100;
    const auto before = allocations.load();
    for (int i = 0; i < frames; ++i) crowd->Step(10);
    const auto made = allocations.load() - before;
    crowd->Clear();
    return static_cast<double>(made) / frames;
}

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Not inlined: where the compiler sees a pointer from the standard operator new meet std::free, it
// warns of a mismatch that the replacement above rules out.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;
    const fs::path dir = fs::temp_directory_path() / ("vesk-bench-crowd-" + std::to_string(::getpid()));
    const fs::path packageRoot = dir / "pkg";
    fs::create_directories(packageRoot);
    Vesk::Plugins::PlatformPaths::SetPersistentDataPath(dir.string());
    Vesk::Plugins::PlatformPaths::SetStreamingAssetsPath(packageRoot.string());
    Tessel::BundleCache::Instance().SetDirectory(dir / "Cache");
    CrowdWorld world(packageRoot);
    Crowd lua(world.SetUp());
    crowd = &lua;
    Figure("crowd.allocs", 0, AllocationsPerFrame);
    // Named as the harness names its figures: all when no name is given.
    bool named = false, scale = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--")) continue;
        named = true;
        scale = scale || arg == "crowd.scale";
    }
    scale = scale || !named;
    int status = Main(argc, argv);
    if (scale) status |= ScaleFigure();
    crowd = nullptr;
    fs::remove_all(dir);
    return status;
}
