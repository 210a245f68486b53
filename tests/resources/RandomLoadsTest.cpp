/*
 * Drives the resource manager through 3000 frames of random loads, cancels and releases and then
 * checks that nothing is left over. Build lays out 30 paths and their dependency graph, Step picks
 * up to four operations a frame, and OnAnswer takes a request off pending, stores its item in held
 * and sometimes starts another operation from inside the callback. An entry in held stands for one
 * reference that the test has to give back, and an index into requests stays valid because that
 * list only grows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "ResTest.h"
#include "resources/DoTaskDispatcher.h"
#include "resources/LoadTaskBatch.h"
#include "resources/OpTaskDispatcher.h"
#include "resources/ResCachePool.h"
#include "resources/ResDepender.h"

using namespace Vesk::VeskEngine::Base;
using VeskTest::Recorder;

namespace {

/// Loads, cancels, releases and failures in a seeded random order over a random dependency graph,
/// some of them from inside callbacks.
struct RandomLoads : VeskTest::ResTest {
    struct Request {
        std::string path;
        std::shared_ptr<Recorder> recorder;
        bool cancelled = false;
    };

    // VESK_RANDOM_SEED replays another sequence.
    std::mt19937 random{std::getenv("VESK_RANDOM_SEED")
                            ? static_cast<unsigned>(std::atoi(std::getenv("VESK_RANDOM_SEED")))
                            : 20261229u};
    std::vector<std::string> paths;
    std::vector<Request> requests;
    std::vector<std::size_t> pending;  // requests not answered nor cancelled yet
    std::vector<std::shared_ptr<ResItem>> held;
    // Also counts an answer to a request that was cancelled.
    int answeredTwice = 0;

    // Gives 0 to n - 1 and needs n of at least 1, so Cancel and Release return early on an empty
    // list.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool Chance(int percent) { return Pick(100) < percent; }

    void Build() {
        constexpr int count = 30;
        for (int i = 0; i < count; ++i) paths.push_back("r/b" + std::to_string(i));
        for (int i = 0; i < count; ++i) {
            if (i % 9 == 4) continue;  // missing: every parent of it fails
            if (i % 13 == 7) {
                scratch.Write("pkg/" + paths[static_cast<std::size_t>(i)] + ".ab", "not a bundle");
                continue;
            }
            PackPackaged(paths[static_cast<std::size_t>(i)] + ".ab", "text " + std::to_string(i));
        }
        ResDepender::DependInfo deps;
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> list;
            // Random edges lead only to higher numbers, so they cannot form a cycle by themselves.
            // About half the names lack the extension, so both spellings are exercised.
            for (int j = i + 1; j < count; ++j)
                if (Chance(8)) list.push_back(paths[static_cast<std::size_t>(j)] + (Chance(50) ? ".ab" : ""));
            // The target is 8 to 17 for bundle 20 and 13 to 22 for bundle 25. The back edge closes
            // a cycle only where random edges lead from the target up to the bundle again.
            if (i == 20 || i == 25) list.push_back(paths[static_cast<std::size_t>(i - 3 - Pick(10))]);  // cycles
            if (!list.empty()) deps.insert_or_assign(paths[static_cast<std::size_t>(i)] + ".ab", list);
        }
        Res().resDepender().SetDependInfo(std::move(deps));
        ResCachePool::SetUpdateParam(1, 3, 0.1f, 5, 0.5f);
    }

    void Load() {
        if (Chance(10)) {
            Res().PreLoadRes(paths[static_cast<std::size_t>(Pick(static_cast<int>(paths.size())))]);
            return;
        }
        const std::size_t index = requests.size();
        auto recorder = std::make_shared<Recorder>();
        requests.push_back({paths[static_cast<std::size_t>(Pick(static_cast<int>(paths.size())))], recorder});
        pending.push_back(index);
        // Everything must be in place before LoadRes, because a cached item is answered inside
        // that call. The callback captures the index, not a reference, since a nested Load can
        // make requests reallocate; the path is copied for the same reason.
        recorder->also = [this, index](const LoadResult& result) { OnAnswer(index, result); };
        const std::string path = requests[index].path;
        const auto callback = Callback(recorder);
        const int kind = Pick(10);
        const auto prior = static_cast<LoadPriority>(Pick(3));
        if (kind == 0) {
            Res().LoadRes(LoadParam::DirectNoCacheLoadParam(path, callback));
        } else if (kind == 1) {
            Res().LoadRes(LoadParam::ABLoadParam(path, callback));
        } else if (kind == 2) {
            Res().LoadRes(std::make_shared<LoadParam>(path, callback, std::any(), prior,
                                                      BaseResLoadType::BRLT_ABCacheLoad, RIContentType::RICT_AB_RESOBJ,
                                                      false, Chance(70)));
        } else {
            Res().LoadRes(path, callback, {}, prior);
        }
    }

    void Cancel() {
        if (pending.empty()) return;
        const std::size_t slot = static_cast<std::size_t>(Pick(static_cast<int>(pending.size())));
        const std::size_t index = pending[slot];
        auto& request = requests[index];
        const int removed = Res().CancelLoadRes(request.path, Callback(request.recorder));
        // Each recorder belongs to one request, so at most one can match. With 0 removed, the
        // request stays pending and must still get its answer.
        ASSERT_LE(removed, 1);
        if (removed == 1) {
            request.cancelled = true;
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(slot));
        }
    }

    void Release() {
        if (held.empty()) return;
        const std::size_t slot = static_cast<std::size_t>(Pick(static_cast<int>(held.size())));
        const auto item = held[slot];
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(slot));
        if (Chance(50)) {
            Res().DelRes(item);
        } else if (Res().cachePool().OnlyGetResItem(PathOf(item)) == item) {
            item->ReleaseRef();
        } else {
            Res().DelRes(item);  // an uncached item goes with its last holder
        }
    }

    std::string PathOf(const std::shared_ptr<ResItem>& item) {
        for (const auto& p : paths)
            if (Res().cachePool().OnlyGetResItem(p + ".ab") == item) return p + ".ab";
        return {};
    }

    void OnAnswer(std::size_t index, const LoadResult& result) {
        auto& request = requests[index];
        if (request.cancelled || request.recorder->calls.size() > 1) ++answeredTwice;
        // The books are updated before the nested operation, so that a nested Cancel cannot pick
        // this request and a nested Release may already give back its item. The reference named
        // request must not be used after a nested Load, which can reallocate the list.
        std::erase(pending, index);
        if (result.item) held.push_back(result.item);
        const int nested = Pick(10);
        if (nested == 0) Load();
        if (nested == 1) Cancel();
        if (nested == 2) Release();
    }

    void Step() {
        for (int ops = Pick(5); ops > 0; --ops) {
            const int op = Pick(10);
            if (op < 5) {
                Load();
            } else if (op < 7) {
                Cancel();
            } else if (op == 7 && Chance(5)) {
                // One pick in ten, then 5 in 100: about one operation in 200.
                Res().Clearup();
            } else {
                Release();
            }
        }
    }
};

}  // namespace

TEST_F(RandomLoads, EveryRequestIsAnsweredOnceAndNothingOutlivesTheLastRelease) {
    Build();
    for (int frame = 0; frame < 3000; ++frame) {
        Step();
        Frame();
    }
    ASSERT_TRUE(FramesUntil([&] { return pending.empty(); }))
        << pending.size() << " requests never answered; first: " << requests[pending.front()].path;
    // Extra frames in which a wrong second answer would still arrive.
    Frames(30);
    EXPECT_EQ(answeredTwice, 0);
    int cancelled = 0, failed = 0;
    for (const auto& request : requests) {
        if (request.cancelled) {
            ++cancelled;
            EXPECT_TRUE(request.recorder->calls.empty()) << request.path;
        } else {
            ASSERT_EQ(request.recorder->calls.size(), 1u) << request.path;
            failed += request.recorder->calls[0].item ? 0 : 1;
        }
    }
    // Two operations a frame on average, half of them loads and nine in ten of those tracked, make
    // about 2700 over 3000 frames, before the nested ones. The limits catch a run that hardly
    // tested anything.
    EXPECT_GT(requests.size(), 2000u);
    EXPECT_GT(cancelled, 50);
    EXPECT_GT(failed, 50);

    while (!held.empty()) Release();
    Res().Clearup();
    EXPECT_EQ(Res().cachePool().size(), 0u) << Res().LogPoolState();
    EXPECT_EQ(LoadedBundles(), 0u);
    EXPECT_EQ(Res().opTaskDispatcher().gatheringCount(), 0u);
    EXPECT_EQ(Res().loadTaskBatch().taskSetCount(), 0u);
    EXPECT_EQ(ResUpRICTLoadHelper::Instance().size(), 0u);
    Frames(2);  // the engine's unload of unused assets runs in the next frame
    EXPECT_EQ(Tessel::Assets::LoadedCount(), 0u);
}
