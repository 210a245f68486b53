#include <gtest/gtest.h>

#include "engine/assets/Bundle.h"
#include "engine/scene/SceneObject.h"
#include "world/map/LoadSceneItem.h"
#include "world/map/MapFixture.h"
#include "world/map/MapItem.h"
#include "world/pathfinding/PathFinder.h"

using namespace VeskTest;
using namespace Vesk::VeskEngine::Game;
using MMO::Game::PathFinder::PathFinder;
using Tessel::Vector3;

namespace {

struct Maps : MapFixture {
    std::shared_ptr<MapItem> map = std::make_shared<MapItem>();
    std::vector<std::string> events;

    std::shared_ptr<MapData> Request(const std::string& tag, const std::string& mapPath, bool companions = false) {
        auto md = std::make_shared<MapData>();
        md->MapPath = mapPath;
        if (companions) {
            md->NavMeshPath = "Maps/TownNav";
            md->NavMeshLinkPath = "Maps/TownLink";
            md->MinimapPath = "Maps/TownMini";
        }
        md->CallBack =
            MapData::Action::FromLambda([this, tag] { events.push_back(tag + (map->Done() ? "" : " failed")); });
        return md;
    }
    MapItem::UnloadAction Unloaded(const std::string& tag) {
        return MapItem::UnloadAction::FromLambda([this, tag](bool) { events.push_back(tag); });
    }
    /// Loads and waits for the callback.
    void Load(const std::shared_ptr<MapData>& md) {
        const auto before = events.size();
        map->StartLoad(md);
        ASSERT_TRUE(FramesUntil([&] { return events.size() > before; }));
    }
    static PathFinder& Finder() { return *PathFinder::Instance(); }
    /// Whether one can walk from the west of the wall to its east: only round its north end.
    static bool RoundTheWall() { return Finder().Reachable({5, 0, 5}, {15, 0, 5}); }
};

}  // namespace

TEST_F(Maps, ARequestWithoutPartsCombinesInsideTheCall) {
    EXPECT_EQ(map->Name(), "No Name");
    map->StartLoad(Request("empty", ""));
    EXPECT_EQ(events, (std::vector<std::string>{"empty"}));
    EXPECT_TRUE(Logged("Set SceneName When _md is nil or _md.MapPath is nil"));
    EXPECT_TRUE(map->Done());
    EXPECT_EQ(map->GetOnScreenPos({1, 2, 3}, 512, 512), Tessel::Vector2());
    Frames(3);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Maps, AMapCombinesItsFourPartsAndCallsBackOnce) {
    PackTown();
    auto md = Request("town", "Maps/Town", true);
    md->AfterLoadActive = true;
    Load(md);
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"town"}));
    EXPECT_TRUE(map->Done());
    EXPECT_EQ(map->Name(), "Town");
    EXPECT_EQ(Tessel::SceneManager::Instance().activeScene(), LoadedScene("Town"));
    EXPECT_FALSE(md->CallBack);  // taken out before it was called

    EXPECT_TRUE(Finder().inited());
    EXPECT_EQ(Finder().Server_Width(), 4000);
    EXPECT_EQ(Finder().GetNavMeshLinkPoints().size(), 2u);
    EXPECT_TRUE(Finder().Reachable({35, 0, 5}, {5, 0, 5}));  // over the link

    EXPECT_FLOAT_EQ(map->Fov(), 60);
    const auto centre = map->GetOnScreenPos({20, 0, 17.5f}, 512, 256);
    EXPECT_NEAR(centre.x, 256, 1e-3);
    EXPECT_NEAR(centre.y, 128, 1e-3);

    // The scene's obstacles are known by name and hidden; of two with one name the first stays.
    EXPECT_TRUE(map->HasObstacle("gate") && map->HasObstacle("rock"));
    EXPECT_TRUE(Logged("Has more than one obstacle with name rock"));
    EXPECT_FALSE(Tessel::SceneObject::Find("Obstacles/gate"));  // inactive
    EXPECT_TRUE(RoundTheWall());

    map->Dispose(true, Unloaded("unloaded"));
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"town", "unloaded"}));
    EXPECT_FALSE(Finder().inited());
    EXPECT_TRUE(Finder().GetNavMeshLinkPoints().empty());
    EXPECT_FALSE(LoadedScene("Town"));
    EXPECT_FALSE(map->HasObstacle("gate"));
    for (const char* path : {"Maps/TownNav", "Maps/TownLink", "Maps/TownMini"})
        EXPECT_EQ(Res().GetRes(path)->refCount(), 1) << path;  // every reference given back
}

TEST_F(Maps, AnObstacleChangesThePath) {
    PackTown();
    Load(Request("town", "Maps/Town", true));
    ASSERT_TRUE(RoundTheWall());

    // The scene's gate closes the way round when shown.
    EXPECT_TRUE(map->SetObstacleState("gate", true));
    EXPECT_FALSE(RoundTheWall());
    map->HideObstacles();
    EXPECT_TRUE(RoundTheWall());
    EXPECT_FALSE(map->SetObstacleState("nothing", true));

    // One of our own, moved and widened and taken away again.
    map->AddBosObstacle("block", {10, 1, 60}, {2, 4, 4});
    EXPECT_TRUE(map->HasObstacle("block"));
    EXPECT_TRUE(RoundTheWall());  // far off the map
    map->UpdateObstacle("block", {10, 1, 26}, {2, 4, 20});
    EXPECT_FALSE(RoundTheWall());
    map->AddBosObstacle("block", {0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(Logged("Already has obstacle with id block"));
    map->RemoveObstacle("block");
    EXPECT_TRUE(RoundTheWall());
    map->RemoveObstacle("block");
    EXPECT_TRUE(Logged("Remove Obstacle fail, id is block"));

    map->AddCapsuleObstacle("pillar", {10, 0, 26}, 12);
    EXPECT_FALSE(RoundTheWall());
    EXPECT_NE(Tessel::SceneObject::Find("Obstacles/pillar"), nullptr);  // under the scene's obstacle root
    EXPECT_TRUE(map->SetObstacleState("pillar", false));
    EXPECT_TRUE(RoundTheWall());
}

TEST_F(Maps, GoingBackToTheCachedMapSwitchesScenesWithoutLoading) {
    PackScene("Town");
    PackScene("Cave");
    Load(Request("town", "Maps/Town"));
    auto cave = Request("cave", "Maps/Cave");
    cave->CachePath = "Maps/Town";
    EXPECT_TRUE(map->IsPushToCache() == false);  // the town's request named no cache
    Load(cave);
    // The town moved to the cache slot and, without AfterLoadActive, stays shown.
    EXPECT_TRUE(LoadedScene("Town") && LoadedScene("Cave"));
    EXPECT_TRUE(Shown("Town") && Shown("Cave"));
    EXPECT_EQ(map->cacheMapItem()->MapPath(), "Maps/Town");
    EXPECT_FALSE(map->IsPushToCache());

    auto back = Request("back", "Maps/Town");
    back->CachePath = "Maps/Town";
    map->StartLoad(back);  // all in memory: ready inside the call
    EXPECT_EQ(events, (std::vector<std::string>{"town", "cave", "back"}));
    EXPECT_EQ(map->Name(), "Town");
    EXPECT_TRUE(Shown("Town"));
    EXPECT_FALSE(Shown("Cave"));
    EXPECT_EQ(Tessel::SceneManager::Instance().activeScene(), LoadedScene("Town"));

    // A request without a cache lets both go.
    Load(Request("none", ""));
    Frames(3);
    EXPECT_FALSE(LoadedScene("Town") || LoadedScene("Cave"));
    EXPECT_EQ(LoadedBundles(), 0u);
}

TEST_F(Maps, ALoadWaitsForUnloadsAndTakesTheLastRequest) {
    PackScene("Town");
    PackScene("Cave");
    Load(Request("town", "Maps/Town"));
    map->StartLoad(Request("first", "Maps/Cave"));  // the town's unload is outstanding
    EXPECT_TRUE(map->loadAfterDisposed());
    map->DisposeCacheItem();  // ignored while a load waits
    map->StartLoad(Request("second", "Maps/Cave"));
    ASSERT_TRUE(FramesUntil([&] { return events.size() == 2; }));
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"town", "second"}));
    EXPECT_TRUE(LoadedScene("Cave"));
    EXPECT_FALSE(LoadedScene("Town"));

    map->Dispose(true, Unloaded("unloaded"));
    Frames(3);
    EXPECT_EQ(events.back(), "unloaded");
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(Maps, AnUnloadCallbackWithNothingPendingIsNeverCalled) {
    PackScene("Town");
    PackScene("Cave");
    Load(Request("town", "Maps/Town"));
    auto cave = Request("cave", "Maps/Cave");
    cave->CachePath = "Maps/Town";
    Load(cave);
    map->Dispose(false, Unloaded("never"));  // no scene unload: the callback is dropped
    map->DisposeCacheItem();                 // a later unload must not call it
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"town", "cave"}));
    EXPECT_FALSE(LoadedScene("Town"));
    EXPECT_TRUE(LoadedScene("Cave"));
}

// The rule: a link or minimap file that cannot be read is logged and left out, as a
// missing one is; the map still combines and calls back once.
TEST_F(Maps, AMalformedLinkOrMinimapFileIsLeftOutLikeAMissingOne) {
    PackScene("Town", true);
    PackNavigation();
    Tessel::Bytes truncated = LinkFile();
    truncated.resize(truncated.size() - 3);
    Tessel::Bytes twoLinks =
        MMO::Game::PathFinder::WriteNavMeshLinks(std::vector<MMO::Game::PathFinder::NavMeshLinkJson>(2));
    twoLinks.back() = '!';  // the second record's JSON broken after the first was whole
    const struct {
        const char* name;
        Tessel::Bytes link, minimap;
    } cases[] = {
        {"truncated", truncated, Tessel::ToBytes("\x05{\"fov")},
        {"second record", twoLinks, Tessel::ToBytes("\x02{}")},
        {"not json", Tessel::Bytes{1, 0, 0, 0, 3, 'a', 'b', 'c'}, Tessel::ToBytes("\x7f short")},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const std::string link = "Maps/Link" + std::to_string(index), minimap = "Maps/Mini" + std::to_string(index++);
        PackBytes(link, ".bytes", c.link);
        PackBytes(minimap, ".bytes", c.minimap);
        auto md = Request("town", "Maps/Town", true);
        md->NavMeshLinkPath = link;
        md->MinimapPath = minimap;
        Load(md);
        Frames(3);
        EXPECT_EQ(events, (std::vector<std::string>{"town"}));
        EXPECT_TRUE(map->Done());
        EXPECT_TRUE(Finder().inited());
        EXPECT_TRUE(Finder().GetNavMeshLinkPoints().empty());  // not half added
        EXPECT_EQ(map->GetOnScreenPos({20, 0, 17.5f}, 512, 512), Tessel::Vector2());
        EXPECT_TRUE(map->HasObstacle("gate"));  // the later steps of the combine ran
        const auto lines = TakeLines();
        auto logged = [&](const std::string& text) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const auto& l) { return l.find(text) != std::string::npos; });
        };
        EXPECT_TRUE(logged("link file " + link + " is left out"));
        EXPECT_TRUE(logged("minimap data " + minimap + " is left out"));
        map->Dispose(true, nullptr);
        Frames(3);
    }
}

TEST_F(Maps, AFailedSceneOrMissingNavigationCrashesTheMap) {
    PackScene("Town", true);
    auto noNav = Request("town", "Maps/Town");
    noNav->NavMeshPath = "Maps/Nowhere";
    Load(noNav);
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"town failed"}));
    EXPECT_FALSE(map->Done());
    EXPECT_FALSE(LoadedScene("Town"));

    events.clear();
    Load(Request("missing", "Maps/Nowhere"));
    EXPECT_EQ(events, (std::vector<std::string>{"missing failed"}));
    // The loader stays usable.
    Load(Request("town", "Maps/Town"));
    EXPECT_EQ(events.back(), "town");
    EXPECT_TRUE(LoadedScene("Town"));
}

// A dispose at any frame of a map load: the map's callback never comes, the scene is not left
// loaded, the path finder is cleared, every companion reference is given back, and the next load
// works.
TEST_F(Maps, ADisposeAtEveryStageOfALoadLeavesNothingBehind) {
    PackTown();
    int combinedStages = 0;
    for (int stage = 0; stage < 10; ++stage) {
        SCOPED_TRACE("disposed after " + std::to_string(stage) + " frames");
        events.clear();
        map->StartLoad(Request("town", "Maps/Town", true));
        Frames(stage);
        const bool combined = !events.empty();
        combinedStages += combined;
        map->Dispose(true, Unloaded("unloaded"));
        ASSERT_TRUE(FramesUntil([&] { return events.size() == (combined ? 2u : 1u); }));
        Frames(5);
        EXPECT_EQ(events.back(), "unloaded");
        EXPECT_EQ(events.size(), combined ? 2u : 1u);
        EXPECT_FALSE(LoadedScene("Town"));
        EXPECT_FALSE(Finder().inited());
        EXPECT_TRUE(Finder().GetNavMeshLinkPoints().empty());
        for (const char* path : {"Maps/TownNav", "Maps/TownLink", "Maps/TownMini"})
            if (auto item = Res().GetRes(path)) {
                EXPECT_EQ(item->refCount(), 1) << path;
                item->ReleaseRef();
            }
    }
    EXPECT_GT(combinedStages, 0);
    EXPECT_LT(combinedStages, 8);  // most stages end a load under way
    events.clear();
    Load(Request("town", "Maps/Town", true));
    EXPECT_EQ(events, (std::vector<std::string>{"town"}));
}
