/*
 * Loads scenes from packed bundles and disposes the items before, during and after the load,
 * checking that each ends in the expected report and leaves no scene behind. Success, failure and
 * unload callbacks all write into one vector, so their order and number can be compared directly.
 * Loading and unloading both take frames, so the tests wait for an event and then run some more
 * frames to catch a late one. Whether the bundle goes with its scene depends on the cache mode,
 * which the last test turns on.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/assets/Bundle.h"
#include "world/map/LoadSceneItem.h"
#include "world/map/MapFixture.h"

using namespace VeskTest;
using Vesk::VeskEngine::Game::LoadSate;
using Vesk::VeskEngine::Game::LoadSceneItem;

namespace {

struct SceneItems : MapFixture {
    std::vector<std::string> events;

    std::shared_ptr<LoadSceneItem> Item(const std::string& path) {
        return std::make_shared<LoadSceneItem>(
            path, LoadSceneItem::Success::FromLambda([this](Tessel::Object* bundle) {
                // Success hands over a plain Object. The cast checks that it really is the bundle,
                // and a wrong type shows up as a different event text.
                events.push_back(dynamic_cast<Tessel::Bundle*>(bundle) ? "success" : "success without a bundle");
            }),
            LoadSceneItem::Action::FromLambda([this] { events.push_back("fail"); }));
    }
    // The tag is captured by value because the callback may run frames later, when the caller's
    // temporary string is gone.
    LoadSceneItem::UnloadAction Unload(const std::string& tag) {
        return LoadSceneItem::UnloadAction::FromLambda(
            [this, tag](bool ok) { events.push_back(tag + (ok ? " unloaded" : " unload failed")); });
    }
};

}  // namespace

TEST_F(SceneItems, LoadsTheBundlesSceneBesideTheOthersAndUnloadsIt) {
    PackScene("Town");
    Tessel::SceneObject::Create("kept");  // in the scene that was there first
    auto item = Item("Maps/Town");
    item->StartLoad();
    ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"success"}));
    EXPECT_EQ(item->GetSceneName(), "Town");
    ASSERT_TRUE(LoadedScene("Town"));
    EXPECT_EQ(LoadedScene("Town")->rootObjects().front()->name(), "TownGround");
    EXPECT_TRUE(Tessel::SceneObject::Find("kept"));
    item->SetSceneActiveState(false);  // either value makes it the active scene
    EXPECT_EQ(Tessel::SceneManager::Instance().activeScene(), LoadedScene("Town"));

    item->Dispose(Unload("first"));
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"success", "first unloaded"}));
    EXPECT_FALSE(LoadedScene("Town"));
    EXPECT_TRUE(Tessel::SceneObject::Find("kept"));
    EXPECT_EQ(LoadedBundles(), 0u);  // outside cache mode the bundle goes with its scene
    EXPECT_EQ(item->GetRes(), nullptr);

    item->Dispose(Unload("second"));  // disposed already: reports at once
    item->StartLoad();
    Frames(3);
    EXPECT_EQ(events.back(), "second unloaded");
    // The three are the success and the two unload reports; the start after the dispose added
    // nothing.
    EXPECT_EQ(events.size(), 3u);
}

// Whatever stage a load has reached, a dispose ends in exactly one report, no success or failure
// after it, no scene and no bundle left.
TEST_F(SceneItems, ADisposeAtEveryStageReportsOnceAndLeavesNothing) {
    PackScene("Town");
    // Collects the state found at each stop, to prove at the end that the loop really cut into the
    // different phases of a load.
    std::set<LoadSate> seen;
    for (int stage = 0; stage < 8; ++stage) {
        SCOPED_TRACE("disposed after " + std::to_string(stage) + " frames");
        events.clear();
        auto item = Item("Maps/Town");
        item->StartLoad();
        Frames(stage);
        // Read before Dispose, which adds an event of its own. A finished load ends with two
        // events, success and the unload report; an interrupted one ends with the report alone.
        const bool loaded = !events.empty();
        seen.insert(item->loadState());
        item->Dispose(Unload("item"));
        ASSERT_TRUE(FramesUntil([&] { return events.size() == (loaded ? 2u : 1u); }));
        Frames(4);
        EXPECT_EQ(events.back(), "item unloaded");
        EXPECT_EQ(events.size(), loaded ? 2u : 1u);
        EXPECT_FALSE(LoadedScene("Town"));
        EXPECT_EQ(LoadedBundles(), 0u);
        EXPECT_EQ(item->loadState(), LoadSate::LS_NOLOAD);
    }
    // If loading took more or fewer frames and the eight stops missed one of these states, this
    // check would fail instead of letting the test cover less unnoticed.
    EXPECT_EQ(seen, (std::set<LoadSate>{LoadSate::LS_LOADINGAB, LoadSate::LS_LOADINGSCENE, LoadSate::LS_NOLOAD}));
    // Right after StartLoad the request still waits in the queue: withdrawn, reported inside Dispose.
    events.clear();
    auto item = Item("Maps/Town");
    item->StartLoad();
    item->Dispose(Unload("queued"));
    EXPECT_EQ(events, (std::vector<std::string>{"queued unloaded"}));
}

TEST_F(SceneItems, ASecondDisposeReplacesTheFirstsCallback) {
    PackScene("Town");
    auto item = Item("Maps/Town");
    item->StartLoad();
    ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
    item->Dispose(Unload("first"));
    // The first unload is still under way here, so its callback is replaced and never runs. Once
    // an unload has finished, as in the first test, a further dispose gets a report of its own.
    item->Dispose(Unload("second"));
    Frames(4);
    EXPECT_EQ(events, (std::vector<std::string>{"success", "second unloaded"}));
    EXPECT_FALSE(LoadedScene("Town"));
}

TEST_F(SceneItems, ABundleWithoutAScenesOrNoBundleFails) {
    // This bundle loads but holds no scene, so the item fails one step later than the missing
    // bundle below, and with a different log line.
    PackFiles("Maps/Flat.ab", {File("Flat.txt", "no scene here")});
    auto flat = Item("Maps/Flat");
    flat->StartLoad();
    ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"fail"}));
    EXPECT_TRUE(Logged("Maps/Flat sceneNames is empty!"));
    // No Dispose was called: the failing item has let go of the bundle it had already loaded.
    EXPECT_EQ(LoadedBundles(), 0u);

    events.clear();
    auto missing = Item("Maps/Nowhere");
    missing->StartLoad();
    ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"fail"}));
    EXPECT_TRUE(Logged("SceneABLoad Failed, item is null"));
    missing->Dispose(Unload("missing"));  // nothing loaded: reported at once
    EXPECT_EQ(events.back(), "missing unloaded");
}

TEST_F(SceneItems, InCacheModeTheBundleStaysCachedAfterItsSceneGoes) {
    PackScene("Town");
    EXPECT_FALSE(LoadSceneItem::PreloadSceneItem("Maps/Town"));  // not in cache mode: nothing
    EXPECT_TRUE(LoadSceneItem::SetCacheMode(true));
    auto item = Item("Maps/Town");
    item->StartLoad();
    ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
    item->Dispose(Unload("item"));
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"success", "item unloaded"}));
    EXPECT_FALSE(LoadedScene("Town"));
    auto cached = Res().GetRes("Maps/Town");
    ASSERT_TRUE(cached);
    // The item gave its reference back, yet the entry stayed in the cache, and GetRes raised its
    // count from 0 to 1. Without cache mode the same steps leave no bundle loaded, as the first
    // test shows.
    EXPECT_EQ(cached->refCount(), 1);  // only the reference just taken
    EXPECT_EQ(LoadedBundles(), 1u);
}
