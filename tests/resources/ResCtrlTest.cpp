/*
 * Calls the ResCtrl functions from short Lua scripts and checks their effect on files, on the
 * loader slots and on the cache. The fixture registers the types before it creates the script
 * machine, and Run puts the local R in front of each script.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ResTest.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "resources/DoTaskDispatcher.h"
#include "resources/RegisterResourcesTypes.h"
#include "resources/ResCachePool.h"

using namespace Vesk::VeskEngine::Base;
using VeskTest::Recorder;

namespace {

/// The resource controls as scripts see them.
struct Controls : VeskTest::ResTest {
    Controls() {
        Tessel::RegisterSceneTypes(Tessel::TypeRegistry::Instance());
        RegisterResourcesTypes(Tessel::TypeRegistry::Instance());
        lua = std::make_unique<Tessel::ScriptMachine>();
    }
    void Run(const std::string& code) {
        try {
            lua->Run("local R = Vesk.VeskEngine.Game.ResCtrl\n" + code, "=test");
        } catch (const Tessel::LuaError& e) {
            // A script error fails the test but does not stop it, so the later checks still run.
            ADD_FAILURE() << e.what();
        }
    }
    std::unique_ptr<Tessel::ScriptMachine> lua;
};

}  // namespace

TEST_F(Controls, ThePurgeRemovesTemporaryDownloadsAtAnyDepthOnly) {
    // Only .dlt with exactly one digit after it counts as temporary, so .dlt and .dlt12 stay, as
    // does the file outside res.
    const char* files[] = {"res/a.ab.dlt1",  "res/x/y/b.ab.dlt3", "res/x/c.dlt5",    "res/x/keep.ab",
                           "res/x/keep.dlt", "res/x/keep.dlt12",  "pkg/outside.dlt1"};
    for (const char* f : files) scratch.Write(f, "x");
    Run("R.ClearTMPDownloadFile()");
    for (const char* f : files) {
        const std::string name = f;
        const bool gone = name.starts_with("res/") && name.find("keep") == std::string::npos;
        EXPECT_EQ(std::filesystem::exists(scratch / name), !gone) << name;
    }
}

TEST_F(Controls, ScriptsSetTheLoaderCountAndTheSweepAndClearTheCache) {
    for (int i = 0; i < 6; ++i) PackPackaged("ui/f" + std::to_string(i) + ".ab", "f");
    Run("R.SetLoaderCount(5)");
    for (int i = 0; i < 6; ++i) Res().PreLoadRes("ui/f" + std::to_string(i));
    // The peak over the frames, since the busy count changes from one to the next. Six loads
    // compete for five slots.
    int most = 0;
    for (int i = 0; i < 8; ++i) {
        Frame();
        most = std::max(most, Res().doTaskDispatcher().busyCount());
    }
    EXPECT_EQ(Res().doTaskDispatcher().loaderCount(), 5);
    EXPECT_LE(most, 5);
    ASSERT_TRUE(FramesUntil([] { return Res().cachePool().size() == 6 && Res().doTaskDispatcher().busyCount() == 0; }));

    Run("R.SetCacheUpdateParam(5, 2, 0.5, 3, 7)");
    EXPECT_EQ(ResCachePool::CHECK_TIME, 5);
    EXPECT_EQ(ResCachePool::CHECK_DEL_MAX_NUM, 2);
    EXPECT_FLOAT_EQ(ResCachePool::CHECK_STEP_TIME, 0.5f);
    EXPECT_EQ(ResCachePool::CHECK_STEP_NUM, 3);
    EXPECT_EQ(ResCachePool::CLEAR_TIME, 7);

    // GetRes takes a reference, so the clear drops the five other items and leaves this one.
    auto held = Res().GetRes("ui/f0");
    Run("R.ClearRes(); R.UnloadUnusedAssets()");
    EXPECT_EQ(Res().cachePool().size(), 1u);  // the one still held
    EXPECT_FALSE(held->destroyed());
}
