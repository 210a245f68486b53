/*
 * Checks what a resource item holds after loading: the bundle, an asset from it, or a built-in
 * object, depending on the content kind and loader asked for. Most tests go through Res().LoadRes
 * and run frames until a Recorder has its callback; two call ResItem::ResSet directly to control
 * when one set meets another or a destroy. Bundles are counted at the end of several tests, since
 * an item that goes must take its bundle with it.
 */
#include <gtest/gtest.h>

#include "ResTest.h"
#include "engine/assets/Assets.h"
#include "resources/DoTaskDispatcher.h"
#include "resources/ResCachePool.h"
#include "resources/ResDepender.h"

using namespace Vesk::VeskEngine::Base;
using VeskTest::Recorder;

namespace {

struct Contents : VeskTest::ResTest {
    Contents() {
        for (const char* name : {"a", "b", "dep"})
            PackPackaged(std::string("ui/") + name + ".ab", std::string("text ") + name);
        // The only asset in this bundle is not named after the bundle, which forces the lookup by
        // name to miss.
        const auto packed = VeskPack::PackBundle("ui/odd.ab", {{"other.txt", Tessel::ToBytes("text other")}});
        scratch.Write("pkg/ui/odd.ab", std::string(packed.bytes.begin(), packed.bytes.end()));
        Res().resDepender().SetDependInfo(ResDepender::DependInfo{});
        // Marks the bundle as one that others depend on, which changes whether it stays loaded
        // after its asset is taken out.
        Res().AddDependedRes("ui/dep");
    }
    std::shared_ptr<ResItem> LoadAs(const std::string& path, RIContentType type,
                                    BaseResLoadType loader = BaseResLoadType::BRLT_ABCacheLoad) {
        auto r = std::make_shared<Recorder>();
        Res().LoadRes(std::make_shared<LoadParam>(path, Callback(r), std::any(), LoadPriority::Normal, loader, type));
        // A timeout is recorded without leaving the function, so the next line must cope with an
        // empty list. A null result therefore means either no callback or a callback without an
        // item; only the first also fails here.
        EXPECT_TRUE(FramesUntil([&] { return !r->calls.empty(); })) << path;
        return r->calls.empty() ? nullptr : r->calls[0].item;
    }
};

}  // namespace

TEST_F(Contents, EachKindHoldsWhatItsRequestAskedFor) {
    const struct {
        const char* path;
        RIContentType type;
        const char* text;
        // Whether the item still has its bundle after the load. An asset request normally lets it
        // go, a plain bundle request keeps it as the content.
        bool bundleKept;
    } cases[] = {
        {"ui/a", RIContentType::RICT_AB_RESOBJ, "text a", false},
        {"ui/dep", RIContentType::RICT_AB_RESOBJ, "text dep", true},           // depended: its bundle stays loaded
        {"ui/odd", RIContentType::RICT_AB_ASYNC_RESOBJ, "text other", false},  // no asset of its name: the last one
        {"ui/b", RIContentType::RICT_AB, "<none>", true},
    };
    for (const auto& c : cases) {
        const auto item = LoadAs(c.path, c.type);
        ASSERT_TRUE(item) << c.path;
        EXPECT_EQ(item->GetContentType(), c.type) << c.path;
        EXPECT_EQ(Text(item), c.text) << c.path;
        EXPECT_EQ(item->basicRes() != nullptr, c.bundleKept) << c.path;
        // Deleting the item must also unload a bundle that was kept, so the count returns to zero
        // before the next case.
        Res().DelRes(item);
        EXPECT_EQ(LoadedBundles(), 0u) << c.path;
    }
    EXPECT_EQ(Tessel::Assets::LoadedCount(), 0u);

    TakeLines();
    // The failed request still calls back, with no item, and leaves neither a loaded bundle nor a
    // cache entry behind.
    EXPECT_EQ(LoadAs("ui/a", RIContentType::RICT_AB_RESOBJLIST), nullptr);  // no content kind is built for it
    EXPECT_TRUE(Logged("ResSet(ui/a.ab) ricType(5, False) Error"));
    EXPECT_EQ(LoadedBundles(), 0u);
    EXPECT_EQ(Res().GetRes("ui/a"), nullptr);
}

TEST_F(Contents, ARicherRequestMergedDuringTheLoadGetsTheRicherContent) {
    auto bundleUser = std::make_shared<Recorder>(), assetUser = std::make_shared<Recorder>();
    Res().LoadRes(std::make_shared<LoadParam>("ui/a", Callback(bundleUser), std::any(), LoadPriority::Normal,
                                              BaseResLoadType::BRLT_ABCacheLoad, RIContentType::RICT_AB, false, false));
    // One frame gets the first load going, so the second request joins it rather than starting its
    // own. The log shows the kind being raised from 2, the bundle alone, to 4, the asset loaded
    // asynchronously.
    Frame();  // running now
    TakeLines();
    Res().LoadRes("ui/a", Callback(assetUser));  // cached, and richer
    EXPECT_TRUE(Logged("ui/a.ab need up RICType(2->4)"));
    ASSERT_TRUE(FramesUntil([&] { return !bundleUser->calls.empty() && !assetUser->calls.empty(); }));
    const auto item = bundleUser->calls[0].item;
    // Both callers share one item, so the first gets the richer content although it asked only for
    // the bundle.
    EXPECT_EQ(assetUser->calls[0].item, item);
    EXPECT_EQ(item->GetContentType(), RIContentType::RICT_AB_ASYNC_RESOBJ);
    EXPECT_EQ(Text(item), "text a");
    EXPECT_EQ(Res().GetRes("ui/a"), item);  // the second request wanted caching
}

TEST_F(Contents, ASetStartedByTheCallbackOfTheLastKeepsItsParameterAndCallback) {
    // What the loader does when a richer request came in while the content was set: the next set
    // starts from inside the completion of the last, and runs on past it.
    auto* bundle = Tessel::Bundle::LoadFromFile(scratch / "pkg/ui/a.ab");
    ASSERT_TRUE(bundle);
    auto item = std::make_shared<ResItem>();
    std::vector<std::pair<RIContentType, bool>> reports;  // the item's content, and whether the report had it
    const auto second = ResSetFinished::FromLambda([&](const std::shared_ptr<ResSetParam>& param) {
        reports.emplace_back(item->GetContentType(), param && param->resItem == item);
    });
    item->ResSet(bundle, std::make_shared<ResSetParam>(item, "ui/a.ab", RIContentType::RICT_AB, false),
                 ResSetFinished::FromLambda([&](const std::shared_ptr<ResSetParam>& param) {
                     reports.emplace_back(item->GetContentType(), param && param->resItem == item);
                     // This runs before the outer ResSet has returned. If the outer call cleared
                     // the item's parameter or callback after reporting, it would wipe those of
                     // the new set, and the second report would be lost or arrive without its
                     // parameter. The bundle is the one the first set stored in the item.
                     item->ResSet(
                         item->basicRes(),
                         std::make_shared<ResSetParam>(item, "ui/a.ab", RIContentType::RICT_AB_ASYNC_RESOBJ, false),
                         second);
                 }));
    ASSERT_EQ(reports.size(), 1u);  // the bundle's content is set at once
    ASSERT_TRUE(FramesUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports[0], std::make_pair(RIContentType::RICT_AB, true));
    EXPECT_EQ(reports[1], std::make_pair(RIContentType::RICT_AB_ASYNC_RESOBJ, true));
    EXPECT_EQ(Text(item), "text a");
    EXPECT_FALSE(Logged("ContentSetFinished without a callback"));
    // The item took over the bundle loaded by hand above, so destroying it is enough to unload it.
    item->Destroy();
    EXPECT_EQ(LoadedBundles(), 0u);
}

TEST_F(Contents, AnItemDestroyedWhileItsAssetLoadsNeverReports) {
    auto* bundle = Tessel::Bundle::LoadFromFile(scratch / "pkg/ui/a.ab");
    ASSERT_TRUE(bundle);
    auto item = std::make_shared<ResItem>();
    int reports = 0;
    item->ResSet(bundle, std::make_shared<ResSetParam>(item, "ui/a.ab", RIContentType::RICT_AB_ASYNC_RESOBJ, false),
                 ResSetFinished::FromLambda([&](const std::shared_ptr<ResSetParam>&) { ++reports; }));
    // No frame has run since the set began, so the asset is still loading. The test keeps its own
    // pointer to the item, so the silence comes from the destroy and not from the item being
    // freed.
    item->Destroy();
    // Gives a late completion several frames in which to show itself.
    Frames(5);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(LoadedBundles(), 0u);
}

TEST_F(Contents, TheOtherLoaderKindsReadFilesAndBuiltInResources) {
    const auto direct = LoadAs("ui/b", RIContentType::RICT_AB_ASYNC_RESOBJ, BaseResLoadType::BRLT_ABLoad);
    EXPECT_EQ(Text(direct), "text b");

    auto* builtin = Tessel::Object::New<Tessel::TextAsset>(Tessel::ToBytes("built in"));
    Tessel::BuiltinResources::Instance().Add("Fonts/base.txt", builtin);
    const auto item = LoadAs("Fonts/base.txt", RIContentType::RICT_RESOBJ, BaseResLoadType::BRLT_ResourceLoad);
    ASSERT_TRUE(item);
    // The same object that was registered comes back, not a copy of it.
    EXPECT_EQ(item->res(), builtin);

    TakeLines();
    EXPECT_EQ(ResLoadConfig::GetResLoad(BaseResLoadType::BRLT_Undefined), nullptr);
    EXPECT_TRUE(Logged("not correct ResLoadType"));
    // An undefined loader still ends in a callback, with no item, so the caller is not left
    // waiting.
    EXPECT_EQ(LoadAs("ui/b.x", RIContentType::RICT_AB, BaseResLoadType::BRLT_Undefined), nullptr);
    EXPECT_TRUE(Logged("ui/b.x baiscType:-1 is not correct"));
}
