/*
 * Exercises the resource manager with small packed bundles: merging of requests, priorities,
 * dependencies, upgrades, cancels and releases. A test usually queues requests with one Recorder
 * each, drives frames until Answered says that they have their calls, and then reads the items and
 * their reference counts. A receiver gets one reference per answer, and a pooled item holds
 * references on its dependencies, so the exact counts are the main evidence. Extra frames after an
 * answer give a wrong second one time to show up, and a Clearup at the end must leave no item and
 * no bundle.
 */
#include <gtest/gtest.h>

#include "ResTest.h"
#include "resources/DoTaskDispatcher.h"
#include "resources/LoadTaskBatch.h"
#include "resources/OpTaskDispatcher.h"
#include "resources/ResCachePool.h"
#include "resources/ResDepender.h"

using namespace Vesk::VeskEngine::Base;
using VeskTest::Recorder;

namespace {

struct Manager : VeskTest::ResTest {
    // The names missing and none are left out, and the tests ask for them when a load has to fail.
    // The text of an asset is "text " and its name, so a mixed-up answer shows.
    Manager() {
        for (const char* name : {"a", "b", "c", "d", "e", "p1", "p2", "x", "y"})
            PackPackaged(std::string("ui/") + name + ".ab", std::string("text ") + name);
    }
    static void Depends(ResDepender::DependInfo info) { Res().resDepender().SetDependInfo(std::move(info)); }
    /// Frames until every recorder has `n` calls.
    static bool Answered(const std::vector<std::shared_ptr<Recorder>>& rs, std::size_t n = 1) {
        return FramesUntil([&] {
            for (const auto& r : rs)
                if (r->calls.size() < n) return false;
            return true;
        });
    }
};

}  // namespace

TEST_F(Manager, RequestsForOnePathAreMergedAndACachedItemAnswersAtOnce) {
    auto first = std::make_shared<Recorder>(), second = std::make_shared<Recorder>();
    Res().LoadRes("ui/a", Callback(first), std::string("one"));
    Res().LoadRes("ui/a", Callback(second), std::string("two"));
    Frame();
    EXPECT_EQ(Res().doTaskDispatcher().busyCount(), 1);  // one load for both
    ASSERT_TRUE(Answered({first, second}));
    Frames(5);
    ASSERT_EQ(first->calls.size(), 1u);
    ASSERT_EQ(second->calls.size(), 1u);
    const auto item = first->calls[0].item;
    EXPECT_EQ(second->calls[0].item, item);
    EXPECT_EQ(first->calls[0].param, "one");
    EXPECT_EQ(second->calls[0].param, "two");
    EXPECT_EQ(Text(item), "text a");
    EXPECT_EQ(item->refCount(), 2);
    EXPECT_FALSE(item->basicRes());  // not depended: the bundle went once its asset was taken
    EXPECT_EQ(LoadedBundles(), 0u);

    auto third = std::make_shared<Recorder>();
    Res().LoadRes("ui/a.ab", Callback(third));
    EXPECT_EQ(third->calls.size(), 1u);  // inside the call
    Res().LoadRes("ui/a", nullptr);
    EXPECT_EQ(item->refCount(), 3);  // no callback, no reference
    EXPECT_EQ(Res().GetRes("ui/a"), item);
    EXPECT_EQ(item->refCount(), 4);
    EXPECT_EQ(Res().GetRes("ui/none"), nullptr);

    // The count goes from 4 to 1, which keeps the item alive; the DelRes after that takes the last
    // reference and destroys it.
    for (int i = 0; i < 3; ++i) Res().DelRes("ui/a");
    EXPECT_EQ(item->refCount(), 1);
    EXPECT_FALSE(item->destroyed());
    Res().DelRes(item);
    EXPECT_TRUE(item->destroyed());
    EXPECT_EQ(Res().GetRes("ui/a"), nullptr);
}

TEST_F(Manager, PathsAreConvertedInTheCallersRequest) {
    auto r = std::make_shared<Recorder>();
    // The test keeps the parameter object, because LoadRes rewrites resPath in it during the call.
    auto param = std::make_shared<LoadParam>("ui/a", Callback(r));
    Res().LoadRes(param);
    EXPECT_EQ(param->resPath, "ui/a.ab");
    auto dotted = std::make_shared<LoadParam>("ui.v/a", Callback(r));
    Res().LoadRes(dotted);
    EXPECT_EQ(dotted->resPath, "ui.v/a");  // a "." in a folder name: no extension added
    ASSERT_TRUE(Answered({r}, 2));
    EXPECT_EQ(Text(r->calls[0].item), "text a");
    EXPECT_EQ(r->calls[1].item, nullptr);  // there is no such file

    std::vector<std::string> paths{"ui/a", "ui/missing", "ui/c"};
    std::vector<std::string> texts;
    bool done = false;
    Res().SimLoadResSeq(paths,
                        ResManager::SimMultiLoadFinished::FromLambda([&](const std::vector<Tessel::Object*>& all) {
                            // Failed paths come as null in their own place, so positions match the
                            // request. The receiver unloads the bundles, since the test ends by
                            // expecting that no bundle is loaded.
                            for (auto* o : all) {
                                auto* bundle = dynamic_cast<Tessel::Bundle*>(o);
                                texts.push_back(bundle ? bundle->GetAllAssetNames().front() : "null");
                                if (bundle) bundle->Unload(true);
                            }
                            done = true;
                        }));
    // No frame has run yet, so the caller's list is rewritten inside the call, the missing path
    // included.
    EXPECT_EQ(paths, (std::vector<std::string>{"ui/a.ab", "ui/missing.ab", "ui/c.ab"}));
    ASSERT_TRUE(FramesUntil([&] { return done; }));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "null", "c"}));

    int con = 0;
    std::vector<std::string> conPaths{"ui/d", "ui/e"};
    Res().SimLoadResCon(conPaths,
                        ResManager::SimMultiLoadFinished::FromLambda([&](const std::vector<Tessel::Object*>& all) {
                            ++con;
                            for (auto* o : all)
                                if (auto* bundle = dynamic_cast<Tessel::Bundle*>(o)) bundle->Unload(true);
                        }));
    ASSERT_TRUE(FramesUntil([&] { return con > 0; }));

    auto* asset = dynamic_cast<Tessel::TextAsset*>(Res().SimLoadRes("ui/b"));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->text(), "text b");
    EXPECT_EQ(Res().SimLoadRes("ui/none"), nullptr);
    std::string asyncText;
    Res().SimLoadRes("ui/c", ResManager::SimLoadFinished::FromLambda([&](Tessel::Object* o) {
                         auto* t = dynamic_cast<Tessel::TextAsset*>(o);
                         asyncText = t ? t->text() : "null";
                     }));
    ASSERT_TRUE(FramesUntil([&] { return !asyncText.empty(); }));
    EXPECT_EQ(asyncText, "text c");
    EXPECT_EQ(LoadedBundles(), 0u);
}

TEST_F(Manager, HigherQueuesStartFirstAndOneLoadStartsAFrame) {
    // With one slot the loads run one after another, so the order of answers is the order of
    // starts.
    Res().SetLoaderCount(1);
    std::vector<std::string> order;
    const auto note = [&](const char* name) {
        auto r = std::make_shared<Recorder>();
        // Dereferences the item unchecked, so these requests must name files that exist.
        r->also = [&order, name](const LoadResult& result) {
            order.push_back(name);
            result.item->ReleaseRef();
        };
        return r;
    };
    auto low = note("low"), high = note("high"), n1 = note("n1"), n2 = note("n2");
    Res().LoadRes("ui/a", Callback(low), {}, LoadPriority::Low);
    Res().LoadRes("ui/b", Callback(n1), {}, LoadPriority::Normal);
    Res().LoadRes("ui/c", Callback(high), {}, LoadPriority::High);
    Res().LoadRes("ui/d", Callback(n2), {}, LoadPriority::Normal);
    ASSERT_TRUE(Answered({low, high, n1, n2}));
    // Queued as low, n1, high, n2: the high one overtakes, the two normal ones keep their order,
    // and low comes last though it was first in.
    EXPECT_EQ(order, (std::vector<std::string>{"high", "n1", "n2", "low"}));

    // Three slots are free, yet each frame starts one load: 1 busy, then 2. A count of 0 asked for
    // during the loads takes effect once they end and comes out as 1.
    Res().SetLoaderCount(3);
    for (const char* p : {"ui/x", "ui/y", "ui/e"}) Res().PreLoadRes(p);
    Frame();
    EXPECT_EQ(Res().doTaskDispatcher().busyCount(), 1);
    Frame();
    EXPECT_EQ(Res().doTaskDispatcher().busyCount(), 2);
    Res().SetLoaderCount(0);
    EXPECT_EQ(Res().doTaskDispatcher().loaderCount(), 3);  // waits for the busy slots
    ASSERT_TRUE(FramesUntil([] { return Res().doTaskDispatcher().busyCount() == 0; }));
    EXPECT_EQ(Res().doTaskDispatcher().loaderCount(), 1);
    EXPECT_EQ(Res().GetRes("ui/x")->refCount(), 1);  // preloaded: cached, nobody else holds it
}

TEST_F(Manager, DependenciesLoadFirstAndAreHeldByTheirParent) {
    Depends({{"ui/a.ab", {"ui/b", "ui/c.ab"}}});
    auto holder = std::make_shared<Recorder>();
    Res().LoadRes("ui/c", Callback(holder), {}, LoadPriority::Normal);
    ASSERT_TRUE(Answered({holder}));
    const auto c = holder->calls[0].item;

    auto r1 = std::make_shared<Recorder>(), r2 = std::make_shared<Recorder>();
    Res().LoadRes("ui/a", Callback(r1));
    Res().LoadRes("ui/a", Callback(r2));
    EXPECT_EQ(Res().CancelLoadResOnWaitTask("ui/a", Callback(r1)), 0);  // it waits for its dependencies
    ASSERT_TRUE(Answered({r1, r2}));
    const auto a = r1->calls[0].item;
    ASSERT_TRUE(a);
    EXPECT_EQ(r2->calls[0].item, a);
    ASSERT_EQ(a->dependedResItems().size(), 2u);
    EXPECT_EQ(a->dependedResItems()[0], c);  // the cached ones are gathered first
    const auto b = a->dependedResItems()[1];
    EXPECT_EQ(a->refCount(), 2);
    EXPECT_EQ(b->refCount(), 1 + 2);      // one for a's life, one per reference on a
    EXPECT_EQ(c->refCount(), 1 + 1 + 2);  // and the first holder's
    EXPECT_EQ(b->GetContentType(), RIContentType::RICT_AB);
    EXPECT_TRUE(Res().resDepender().IsDependedRes("ui/b"));  // listed as written

    // Two releases on a bring b from 3 to 1 and c from 4 to 2, and the holder's own release leaves
    // c at 1. Those last references are for a's life, so one Clearup that drops a must free both
    // dependencies as well.
    a->ReleaseRef();
    a->ReleaseRef();
    c->ReleaseRef();
    Res().Clearup();
    EXPECT_EQ(Res().cachePool().size(), 0u);
    EXPECT_EQ(LoadedBundles(), 0u);
}

TEST_F(Manager, AFailedDependencyFailsEveryParentOnceAndGivesBackWhatTheyGathered) {
    // p1 finds c in the pool and takes a reference on it before missing fails; that reference has
    // to go back, which leaves c with the holder's 1.
    Depends({{"ui/p1.ab", {"ui/c.ab", "ui/missing.ab"}}, {"ui/p2.ab", {"ui/missing.ab"}}});
    auto holder = std::make_shared<Recorder>();
    Res().LoadRes("ui/c", Callback(holder));
    ASSERT_TRUE(Answered({holder}));
    const auto c = holder->calls[0].item;
    auto r1 = std::make_shared<Recorder>(), r2 = std::make_shared<Recorder>();
    Res().LoadRes("ui/p1", Callback(r1));
    Res().LoadRes("ui/p2", Callback(r2));
    ASSERT_TRUE(Answered({r1, r2}));
    Frames(10);
    EXPECT_EQ(r1->calls.size(), 1u);
    EXPECT_EQ(r2->calls.size(), 1u);
    EXPECT_EQ(r1->calls[0].item, nullptr);
    EXPECT_EQ(r2->calls[0].item, nullptr);
    EXPECT_EQ(c->refCount(), 1);
    EXPECT_EQ(Res().opTaskDispatcher().gatheringCount(), 0u);
}

TEST_F(Manager, ACycleFailsTheRequestInsteadOfWaitingForever) {
    // b leads back to a, and x names itself. Without cycle detection a would wait for b and b for
    // a, and no answer would come.
    Depends({{"ui/a.ab", {"ui/b.ab"}}, {"ui/b.ab", {"ui/c.ab", "ui/a.ab"}}, {"ui/x.ab", {"ui/x.ab"}}});
    auto r = std::make_shared<Recorder>(), self = std::make_shared<Recorder>();
    TakeLines();
    Res().LoadRes("ui/a", Callback(r));
    Res().LoadRes("ui/x", Callback(self));
    ASSERT_TRUE(Answered({r, self}));
    Frames(10);
    EXPECT_EQ(r->calls.size(), 1u);
    EXPECT_EQ(r->calls[0].item, nullptr);
    EXPECT_EQ(self->calls[0].item, nullptr);
    EXPECT_TRUE(Logged("ui/a.ab depends on itself through ui/b.ab, load failed"));
    EXPECT_EQ(Res().opTaskDispatcher().gatheringCount(), 0u);
    Res().Clearup();  // the dependency c that arrived for a failed parent was given back
    EXPECT_EQ(Res().cachePool().size(), 0u);
    EXPECT_EQ(LoadedBundles(), 0u);
}

TEST_F(Manager, ASharedDependencyLoadsOnceForBothParents) {
    Depends({{"ui/p1.ab", {"ui/d.ab"}}, {"ui/p2.ab", {"ui/d.ab"}}});
    auto r1 = std::make_shared<Recorder>(), r2 = std::make_shared<Recorder>();
    Res().LoadRes("ui/p1", Callback(r1));
    Res().LoadRes("ui/p2", Callback(r2));
    ASSERT_TRUE(Answered({r1, r2}));
    // at throws if the dependency list is empty, so a lost dependency fails the test instead of
    // reading past the end.
    const auto d = r1->calls[0].item->dependedResItems().at(0);
    EXPECT_EQ(r2->calls[0].item->dependedResItems().at(0), d);
    EXPECT_EQ(d->refCount(), 4);  // two parents alive, one reference on each
}

TEST_F(Manager, APoorerCachedItemIsUpgradedInPlace) {
    auto bundleUser = std::make_shared<Recorder>(), assetUser = std::make_shared<Recorder>();
    // ABLoadParam asks for the bundle itself, so the pool holds an item that cannot serve a
    // request for the asset.
    Res().LoadRes(LoadParam::ABLoadParam("ui/a", Callback(bundleUser)));
    ASSERT_TRUE(Answered({bundleUser}));
    const auto item = bundleUser->calls[0].item;
    EXPECT_TRUE(dynamic_cast<Tessel::Bundle*>(item->res()));
    Res().LoadRes("ui/a", Callback(assetUser));
    EXPECT_TRUE(assetUser->calls.empty());  // queued as an upgrade
    EXPECT_EQ(item->refCount(), 2);         // held for it meanwhile
    ASSERT_TRUE(Answered({assetUser}));
    // The item is the same object as before, so the first receiver's pointer stays valid, but what
    // res gives has changed from the bundle to the asset.
    EXPECT_EQ(assetUser->calls[0].item, item);
    EXPECT_EQ(item->GetContentType(), RIContentType::RICT_AB_ASYNC_RESOBJ);
    EXPECT_EQ(Text(item), "text a");
    EXPECT_EQ(item->refCount(), 2);
}

TEST_F(Manager, CancelledRequestsAreNotCalledAndAreCounted) {
    auto r = std::make_shared<Recorder>();
    Res().LoadRes("ui/a", Callback(r));
    Res().LoadRes("ui/a", Callback(r));
    EXPECT_EQ(Res().CancelLoadRes("ui/a", Callback(r)), 2);  // a new delegate of the same method
    Frames(5);
    EXPECT_TRUE(r->calls.empty());
    EXPECT_EQ(Res().doTaskDispatcher().busyCount(), 0);

    auto canceller = std::make_shared<Recorder>(), cancelled = std::make_shared<Recorder>(),
         last = std::make_shared<Recorder>();
    int counted = 0;
    // Runs during the hand-out for b, when cancelled is next in line; it must be skipped without a
    // call and without a reference, so that last finds 2: the canceller's and its own.
    canceller->also = [&](const LoadResult&) { counted = Res().CancelLoadRes("ui/b", Callback(cancelled)); };
    Res().LoadRes("ui/b", Callback(canceller));
    Res().LoadRes("ui/b", Callback(cancelled));
    Res().LoadRes("ui/b", Callback(last));
    ASSERT_TRUE(Answered({canceller, last}));
    EXPECT_TRUE(cancelled->calls.empty());
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(last->calls[0].item->refCount(), 2);

    auto waiting = std::make_shared<Recorder>(), other = std::make_shared<Recorder>();
    Res().LoadRes("ui/c", Callback(waiting));
    Res().LoadRes("ui/c", Callback(other));
    EXPECT_EQ(Res().CancelLoadResOnWaitTask("ui/c", Callback(waiting)), 0);  // another callback waits too
    EXPECT_EQ(Res().CancelLoadRes("ui/c", Callback(other)), 1);
    // With other gone, this is the last callback on the path, so now the cancel succeeds and the
    // queued load goes with it.
    EXPECT_EQ(Res().CancelLoadResOnWaitTask("ui/c", Callback(waiting)), 1);
    Frames(5);
    EXPECT_TRUE(waiting->calls.empty());
    EXPECT_EQ(Res().GetRes("ui/c"), nullptr);  // never loaded

    // The same from inside a callback, for requests that waited while a bundle's dependencies came.
    Depends({{"ui/d.ab", {"ui/e"}}});
    auto first = std::make_shared<Recorder>(), dropped = std::make_shared<Recorder>(),
         after = std::make_shared<Recorder>();
    int droppedCount = 0;
    first->also = [&](const LoadResult&) { droppedCount = Res().CancelLoadRes("ui/d", Callback(dropped)); };
    Res().LoadRes("ui/d", Callback(first));
    Res().LoadRes("ui/d", Callback(dropped));
    Res().LoadRes("ui/d", Callback(after));
    ASSERT_TRUE(Answered({first, after}));
    Frames(2);
    EXPECT_TRUE(dropped->calls.empty());
    EXPECT_EQ(droppedCount, 1);
    EXPECT_EQ(after->calls[0].item->refCount(), 2);
}

TEST_F(Manager, ACallbackThatThrowsIsLoggedAndTheOthersAreStillCalled) {
    auto thrower = std::make_shared<Recorder>(), after = std::make_shared<Recorder>();
    // The recorder notes the call before it runs also, so Answered counts this request even though
    // it throws.
    thrower->also = [](const LoadResult&) { throw std::runtime_error("boom"); };
    Res().LoadRes("ui/a", Callback(thrower), std::string("mine"));
    Res().LoadRes("ui/a", Callback(after));
    TakeLines();
    ASSERT_TRUE(Answered({thrower, after}));
    EXPECT_TRUE(Logged("ui/a.ab: method(mine) run error(boom)!"));
    Res().LoadRes("ui/a", Callback(thrower), std::string("hit"));  // a cache hit is guarded the same way
    // No frame is needed before the check, since a cached item answers inside LoadRes.
    EXPECT_TRUE(Logged("ui/a.ab: method(hit) run error(boom)!"));
}

TEST_F(Manager, AnUncachedItemBelongsToItsReceiver) {
    auto r = std::make_shared<Recorder>();
    Res().LoadRes(LoadParam::DirectNoCacheLoadParam("ui/a", Callback(r)));
    ASSERT_TRUE(Answered({r}));
    const auto item = r->calls[0].item;
    EXPECT_EQ(Text(item), "text a");
    EXPECT_EQ(Res().GetRes("ui/a"), nullptr);
    // The pool does not know this item, so its receiver ends it directly.
    item->Destroy();
    EXPECT_EQ(Tessel::Object::IsAlive(item->res()), false);

    // Cancelled while it loads: nobody holds it and no cache keeps it, so it goes at once.
    Res().LoadRes(LoadParam::DirectNoCacheLoadParam("ui/b", Callback(r)));
    // One frame starts the load, so the cancel meets it under way and not in the queue.
    Frame();
    EXPECT_EQ(Res().CancelLoadRes("ui/b", Callback(r)), 1);
    Frames(10);
    // Still 1: the call from the first half of the test, none for the cancelled request.
    EXPECT_EQ(r->calls.size(), 1u);
    EXPECT_EQ(LoadedBundles(), 0u);
    EXPECT_EQ(Tessel::Assets::LoadedCount(), 0u);
}

TEST_F(Manager, AReceiverThatReleasesAtOnceLeavesTheItemWholeForTheNext) {
    auto first = std::make_shared<Recorder>(), second = std::make_shared<Recorder>();
    // Gives the item back while second has not been called yet. If references were taken one
    // callback at a time and nothing else held the item, it would be destroyed here and second
    // would get a dead one.
    first->also = [](const LoadResult& result) { Res().DelRes(result.item); };
    Res().LoadRes("ui/a", Callback(first));
    Res().LoadRes("ui/a", Callback(second));
    ASSERT_TRUE(Answered({first, second}));
    EXPECT_EQ(Text(second->calls[0].item), "text a");
    EXPECT_EQ(second->calls[0].item->refCount(), 1);
}

TEST_F(Manager, ARequestQueuedBeforeTheDependenciesWereGatheredHoldsThemToo) {
    Depends({{"ui/a.ab", {"ui/b.ab"}}});
    auto direct = std::make_shared<Recorder>(), gathered = std::make_shared<Recorder>();
    // The final argument true puts this request in the load queue without gathering b, so it
    // starts out with no reference on the dependency.
    Res().LoadRes(std::make_shared<LoadParam>("ui/a", Callback(direct), std::any(), LoadPriority::Low,
                                              BaseResLoadType::BRLT_ABCacheLoad, RIContentType::RICT_AB_ASYNC_RESOBJ,
                                              true));
    Res().LoadRes("ui/a", Callback(gathered));  // waits for b, then joins the queued direct load
    ASSERT_TRUE(Answered({direct, gathered}));
    const auto a = direct->calls[0].item;
    EXPECT_EQ(gathered->calls[0].item, a);
    ASSERT_EQ(a->dependedResItems().size(), 1u);
    // One for a's life and one for each of its two references, the direct one included: 3. The two
    // DelRes calls and the Clearup then bring it to 0.
    EXPECT_EQ(a->dependedResItems()[0]->refCount(), 1 + 2);
    Res().DelRes(a);
    Res().DelRes(a);
    Res().Clearup();
    EXPECT_EQ(Res().cachePool().size(), 0u);
    EXPECT_EQ(LoadedBundles(), 0u);
}

TEST_F(Manager, ARequestDuringAnUpgradeJoinsItAndIsAnsweredWithTheResource) {
    auto bundleUser = std::make_shared<Recorder>(), assetUser = std::make_shared<Recorder>();
    Res().LoadRes(LoadParam::ABLoadParam("ui/a", Callback(bundleUser)));
    ASSERT_TRUE(Answered({bundleUser}));
    const auto item = bundleUser->calls[0].item;
    Res().LoadRes("ui/a", Callback(assetUser));
    Frame();  // the upgrade starts: the item has its new content, which is still being built
    ASSERT_TRUE(assetUser->calls.empty());
    // The new content type is already set although the resource is not there yet, so a request
    // that went by the type alone would be answered too early.
    ASSERT_EQ(item->GetContentType(), RIContentType::RICT_AB_ASYNC_RESOBJ);

    auto assetDuring = std::make_shared<Recorder>(), bundleDuring = std::make_shared<Recorder>();
    Res().LoadRes("ui/a", Callback(assetDuring));
    Res().LoadRes(LoadParam::ABLoadParam("ui/a", Callback(bundleDuring)));
    EXPECT_TRUE(assetDuring->calls.empty());  // both wait with the upgrade
    EXPECT_TRUE(bundleDuring->calls.empty());
    ASSERT_TRUE(Answered({assetUser, assetDuring, bundleDuring}));
    // The bundle request is answered with the upgraded item too, although that now gives the
    // asset.
    for (const auto& r : {assetUser, assetDuring, bundleDuring}) {
        ASSERT_EQ(r->calls.size(), 1u);
        EXPECT_EQ(r->calls[0].item, item);
    }
    EXPECT_EQ(Text(item), "text a");
    // One reference for each of the four receivers, the first bundle user included.
    EXPECT_EQ(item->refCount(), 4);
}

TEST_F(Manager, DelResInsideACompletionDestroysTheItemOnceNobodyHoldsIt) {
    Depends({{"ui/d.ab", {"ui/e"}}});
    const auto giveBack = [](const LoadResult& result) { Res().DelRes(result.item); };

    // The only receiver, of a plain load and of one that gathered dependencies first.
    for (const std::string path : {"ui/a", "ui/d"}) {
        auto only = std::make_shared<Recorder>();
        bool goneInside = false;
        only->also = [&](const LoadResult& result) {
            giveBack(result);
            // Read inside the callback, so DelRes itself must have destroyed the item, not a later
            // frame or the end of the hand-out. The result still holds the object, so it can be
            // asked.
            goneInside = result.item->destroyed();
        };
        Res().LoadRes(path, Callback(only));
        ASSERT_TRUE(Answered({only})) << path;
        EXPECT_TRUE(goneInside) << path;
        EXPECT_EQ(Res().GetRes(path), nullptr) << path;
    }

    // Two receivers that both give it back: it goes with the second.
    auto first = std::make_shared<Recorder>(), second = std::make_shared<Recorder>();
    // The release by first alone must not destroy the item, because second still has to receive
    // it.
    first->also = giveBack;
    second->also = giveBack;
    Res().LoadRes("ui/b", Callback(first));
    Res().LoadRes("ui/b", Callback(second));
    ASSERT_TRUE(Answered({first, second}));
    EXPECT_TRUE(second->calls[0].item->destroyed());
    EXPECT_EQ(Res().GetRes("ui/b"), nullptr);

    // One that gives it back and cancels the receiver after it: it goes when the hand-out ends.
    auto canceller = std::make_shared<Recorder>(), cancelled = std::make_shared<Recorder>();
    canceller->also = [&](const LoadResult& result) {
        // At this point cancelled is still to be served, so the item has to outlive this release.
        // After the cancel nobody is left to release it, and the hand-out must end it itself.
        giveBack(result);
        Res().CancelLoadRes("ui/c", Callback(cancelled));
    };
    Res().LoadRes("ui/c", Callback(canceller));
    Res().LoadRes("ui/c", Callback(cancelled));
    // Waits for the canceller alone, since the cancelled recorder never gets a call.
    ASSERT_TRUE(Answered({canceller}));
    EXPECT_TRUE(cancelled->calls.empty());
    EXPECT_TRUE(canceller->calls[0].item->destroyed());
    EXPECT_EQ(Res().GetRes("ui/c"), nullptr);
    Res().Clearup();
    EXPECT_EQ(Res().cachePool().size(), 0u);
    EXPECT_EQ(LoadedBundles(), 0u);
}
