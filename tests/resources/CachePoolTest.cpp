/*
 * Checks how resource items are counted, aged and destroyed, using pools local to each test. A
 * sweep takes an item only when nothing references it and it has been idle past the clear time, so
 * the tests stamp items, let frames move the clock on, then call Update or Clearup themselves.
 * References pass down to dependencies, and ClearAll takes held items as well.
 */
#include <gtest/gtest.h>

#include "ResTest.h"
#include "resources/ResCachePool.h"

using namespace Vesk::VeskEngine::Base;

namespace {

struct CachePool : VeskTest::ResTest {
    /// `n` items added in order, each stamped now, referenced where `held` says so.
    std::vector<std::shared_ptr<ResItem>> Fill(ResCachePool& pool, int n, const std::function<bool(int)>& held) {
        std::vector<std::shared_ptr<ResItem>> items;
        for (int i = 0; i < n; ++i) {
            auto item = std::make_shared<ResItem>();
            item->UpdateRequestTime();
            if (held(i)) item->AddRef();
            pool.AddResItem("p" + std::to_string(i) + ".ab", item);
            items.push_back(item);
        }
        // These pointers keep the items alive after the pool drops them, so a test can still ask
        // whether one was destroyed.
        return items;
    }
    /// Frames until the pool's size changes; the frames it took.
    static int FramesUntilSize(ResCachePool& pool, std::size_t size) {
        int frames = 0;
        // The size must match exactly: a step that jumps past it leaves the loop running to its
        // bound of 5000 frames, which also stops a stalled sweep from hanging the test.
        while (pool.size() != size && frames < 5000) {
            Frame();
            pool.Update();
            ++frames;
        }
        return frames;
    }
};

}  // namespace

TEST_F(CachePool, ReferencesOfAnItemAreTakenOnItsDependenciesToo) {
    auto leaf = std::make_shared<ResItem>(), mid = std::make_shared<ResItem>(), top = std::make_shared<ResItem>();
    // Linking alone counts: leaf goes to 1 here, then linking mid to top raises mid to 1 and,
    // through it, leaf to 2.
    mid->SetDependedResItems({leaf});
    top->SetDependedResItems({mid});
    // Each holder takes one on its dependency, and so on down.
    EXPECT_EQ(std::vector<int>({top->refCount(), mid->refCount(), leaf->refCount()}), std::vector<int>({0, 1, 2}));
    top->AddRef();
    EXPECT_EQ(std::vector<int>({top->refCount(), mid->refCount(), leaf->refCount()}), std::vector<int>({1, 2, 3}));
    top->ReleaseRef();
    EXPECT_EQ(std::vector<int>({top->refCount(), mid->refCount(), leaf->refCount()}), std::vector<int>({0, 1, 2}));

    // Three references bring the counts to 3, 4 and 5. The three releases return them to 0, 1 and
    // 2, and the destroy then takes one more from mid and leaf. Leaf keeps 1 because mid itself is
    // not destroyed.
    for (int i = 0; i < 3; ++i) top->AddRef();
    top->ReleaseDestroy();  // three releases, then Destroy gives back the one it holds
    EXPECT_EQ(std::vector<int>({top->refCount(), mid->refCount(), leaf->refCount()}), std::vector<int>({0, 0, 1}));
    EXPECT_TRUE(top->destroyed());
    top->Destroy();  // a second destroy releases nothing more
    EXPECT_EQ(mid->refCount(), 0);

    auto held = std::make_shared<ResItem>();
    held->AddRef();
    auto other = std::make_shared<ResItem>();
    other->SetDependedResItems({held});
    EXPECT_EQ(held->refCount(), 2);  // one more, not the holder's count
}

TEST_F(CachePool, ASweepWalksFromTheNewestEntryInStepsApart) {
    ResCachePool::SetUpdateParam(30, 100, 0.3f, 20, 60);
    ResCachePool pool;
    Fill(pool, 45, [](int) { return false; });
    // The pool is not updated during this wait, so every entry is already past the 60 s limit when
    // the first step runs. The 45 entries then go in steps of 20, 20 and 5.
    FramesUntil([] { return Vesk::VeskEngine::Base::TimeHelper::curRealtime() > 61; });
    FramesUntilSize(pool, 25);
    const int second = FramesUntilSize(pool, 5);
    const int third = FramesUntilSize(pool, 0);
    EXPECT_GE(second, 9);
    EXPECT_GE(third, 9);
    EXPECT_FALSE(pool.OnlyGetResItem("p0.ab"));
}

TEST_F(CachePool, AStepStopsAtItsDestroyLimitAndTheNextGoesOnFromThere) {
    ResCachePool pool;
    auto items = Fill(pool, 20, [](int i) { return i < 5; });  // the five oldest are held
    FramesUntil([] { return Vesk::VeskEngine::Base::TimeHelper::curRealtime() > 61; });
    // The first step takes ten, p19 down to p10, so p0 to p9 must remain. The next takes p9 to p5
    // and leaves the five held ones.
    FramesUntilSize(pool, 10);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(pool.OnlyGetResItem("p" + std::to_string(i) + ".ab")) << i;
    FramesUntilSize(pool, 5);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(items[static_cast<std::size_t>(i)]->destroyed(), i >= 5) << i;

    pool.Clearup();  // the held ones stay, however old
    EXPECT_EQ(pool.size(), 5u);
    pool.ClearAll();
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_TRUE(items[0]->destroyed());
}

TEST_F(CachePool, OnlyItemsIdleLongerThanTheClearTimeGo) {
    ResCachePool pool;
    auto old = std::make_shared<ResItem>();
    old->UpdateRequestTime();
    pool.AddResItem("old.ab", old);
    FramesUntil([] { return Vesk::VeskEngine::Base::TimeHelper::curRealtime() > 2; });
    auto recent = std::make_shared<ResItem>();
    recent->UpdateRequestTime();
    pool.AddResItem("recent.ab", recent);
    // By now `old` has been idle for over 61 s, but `recent` was stamped about 2 s later and is
    // still under the limit of 60.
    FramesUntil([&] { return Vesk::VeskEngine::Base::TimeHelper::curRealtime() > old->requestTime() + 61; });
    pool.Clearup(10, 60);
    EXPECT_TRUE(old->destroyed());
    EXPECT_FALSE(recent->destroyed());  // 59 s
    EXPECT_EQ(pool.size(), 1u);

    TakeLines();
    auto second = std::make_shared<ResItem>();
    // A name already in the pool keeps its first item; the newcomer is refused and logged.
    pool.AddResItem("recent.ab", second);
    EXPECT_TRUE(Logged("AddResItem(recent.ab, ) already exsit, not cache"));
    EXPECT_EQ(pool.OnlyGetResItem("recent.ab"), recent);
    EXPECT_EQ(pool.RemoveResItem("absent.ab"), nullptr);
    EXPECT_TRUE(Logged("DelResItem(absent.ab) not exsit"));

    auto dep = std::make_shared<ResItem>();
    recent->SetDependedResItems({dep});
    // A request takes a reference and renews the time stamp, and both reach the dependency: dep
    // has 1 from the link and 1 from this request.
    pool.RequestResItem("recent.ab");
    EXPECT_EQ(recent->refCount(), 1);
    EXPECT_EQ(dep->refCount(), 2);
    EXPECT_EQ(dep->requestTime(), recent->requestTime());
}
