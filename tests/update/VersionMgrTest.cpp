/*
 * Checks how the version manager reads the local and published tables, picks the files and
 * packages still to be fetched, and rewrites the local table on disk. Tests hand both tables over
 * as text, call the manager, and compare the lists it fills or the file it wrote. The manager is
 * one instance for the whole process, so each test begins by loading tables of its own. One test
 * releases the instance to play a second run, and another limits the file size to make a rewrite
 * fail.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include "platform/PlatformTest.h"
#include "update/GameVersionMgr.h"

using namespace Vesk::VeskEngine::Base;

namespace {

struct VersionMgr : VeskTest::PlatformTest {
    // The path must be known before the published table is loaded, since that step already writes
    // the local file.
    GameVersionMgr& Load(const std::string& local, const std::string& server) {
        auto& mgr = GameVersionMgr::Instance();
        mgr.InitLocalGameVerionFilePath(TablePath());
        mgr.InitLocalVersion(local);
        mgr.InitServerVersion(server);
        return mgr;
    }
    std::string TablePath() const { return scratch / "res/v/GameVersion_local.txt"; }
    std::string Table() const { return scratch.Read("res/v/GameVersion_local.txt"); }

    // Keeps the order of the list, so comparisons with the result check the order as well as the
    // choice.
    static std::vector<std::string> Paths(const GameVersionMgr::ResList& list) {
        std::vector<std::string> paths;
        for (const auto& e : list) paths.push_back(e->filePath());
        return paths;
    }
};

}  // namespace

TEST_F(VersionMgr, RecordsTheLevelCountOfThePublishedTable) {
    // A row's level is its type divided by 10, and the count is the highest level plus one: 37 /
    // 10 = 3 gives 4. A table without file rows, or with a negative type such as -25, still gives
    // 1.
    const struct {
        const char* server;
        const char* count;
    } cases[] = {
        {"a.ab,v,1,1,37\nb.ab,v,1,1,2\n", "4"},
        {"#version,1,0,0\n", "1"},
        {"a.ab,v,1,1,-25\n", "1"},
    };
    for (const auto& c : cases) {
        auto& mgr = Load("", c.server);
        EXPECT_EQ(mgr.GetLocalConfigValue("gameVersionNum"), c.count) << c.server;
        EXPECT_EQ(Table(), std::string("#config,gameVersionNum:") + c.count + "\n");
    }
    auto& mgr = Load("#config,gameVersionNum:4,dlcVersion:2\r\n", "a.ab,v,1,1,37\n");
    // The highest level itself, 3, and not the recorded count of 4.
    EXPECT_EQ(mgr.GetMaxDLC(), 3);
    EXPECT_EQ(mgr.GetCurrentDLC(), 2);  // read through the carriage return's blank
}

TEST_F(VersionMgr, SelectsFilesByLocalVersionTypeAndLevel) {
    // Only same.ab and old.ab have local rows, and old.ab differs from the published version. All
    // sizes are 1, so the total must equal the number of files selected.
    auto& mgr = Load("same.ab,m,1,1\nold.ab,m,1,1\n",
                     "same.ab,m,1,1,0\nold.ab,n,1,1,0\n"
                     "t0.ab,m,1,1,0\nt1.ab,m,1,1,1\nt2.ab,m,1,1,2\nt4.ab,m,1,1,4\nt9.ab,m,1,1,9\nt21.ab,m,1,1,21\n");
    // Without the down flag, t21.ab is taken only at level 2, because 21 / 10 = 2, while t1.ab has
    // level 0 and is always taken. With the flag, every missing or differing file is selected,
    // even t21.ab at level 0.
    const struct {
        std::int32_t dlc;
        bool down;
        std::vector<std::string> selected;
    } cases[] = {
        {0, false, {"old.ab", "t1.ab"}},
        {1, false, {"old.ab", "t1.ab"}},
        {2, false, {"old.ab", "t1.ab", "t21.ab"}},
        {0, true, {"old.ab", "t0.ab", "t1.ab", "t2.ab", "t4.ab", "t9.ab", "t21.ab"}},
    };
    for (const auto& c : cases) {
        GameVersionMgr::ResList list;
        // Starts at a value no sum can give, so a call that leaves the total alone is noticed.
        std::int64_t total = -1;
        mgr.CollectNeedToUpdateGameReses(list, total, c.dlc, c.down);
        EXPECT_EQ(Paths(list), c.selected) << c.dlc << c.down;
        EXPECT_EQ(total, static_cast<std::int64_t>(c.selected.size()));
    }
    EXPECT_FALSE(mgr.IsNeedToUpdate("same.ab"));
    EXPECT_TRUE(mgr.IsNeedToUpdate("old.ab"));
    // This question looks at versions alone: t9.ab is missing locally, so the answer is yes
    // although the selection above skips it without the flag.
    EXPECT_TRUE(mgr.IsNeedToUpdate("t9.ab"));
    EXPECT_FALSE(mgr.IsNeedToUpdate("absent.ab"));
    EXPECT_TRUE(Logged("GameVersion(load)中找不到此文件的版本信息：absent.ab"));
    // An empty version must not count as equal to a row that does not exist.
    EXPECT_FALSE(mgr.IsTheSameVersionWithServer("absent.ab", ""));
}

TEST_F(VersionMgr, FilesPendingEntriesByLevelAndSumsIn64Bits) {
    // The local level is 1 and the highest is 32 / 10 = 3. n1.ab and n12.ab have levels 0 and 1,
    // which are already reached, so they are filed under the next one, 2; n4.ab and n32.ab go
    // under 3. The sizes add up to 4000000002, more than a signed 32-bit number can hold.
    auto& mgr = Load("#config,dlcVersion:1\n",
                     "n1.ab,m,2000000000,1,1\nn4.ab,m,2000000000,1,4\nn12.ab,m,1,1,12\nn32.ab,m,1,1,32\n");
    ASSERT_EQ(mgr.GetMaxDLC(), 3);
    GameVersionMgr::LevelLists levels;
    std::int64_t total = 0;
    mgr.CollectNeedToUpdateGameResesPro(levels, total, 3, true);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(Paths(levels[2]), (std::vector<std::string>{"n1.ab", "n12.ab"}));
    EXPECT_EQ(Paths(levels[3]), (std::vector<std::string>{"n4.ab", "n32.ab"}));
    EXPECT_EQ(total, 4000000002);

    mgr.MarkConfig("dlcVersion", "3");  // nothing pending: nothing filed
    // The same list and total are passed again, so the call must empty them itself.
    mgr.CollectNeedToUpdateGameResesPro(levels, total, 3, true);
    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(total, 0);

    // A level count as large as a table can make costs no list of its own.
    Load("", "far.ab,m,1,1,2147483647\n");
    mgr.CollectNeedToUpdateGameResesPro(levels, total, 0, true);
    ASSERT_EQ(levels.size(), 1u);
    // The lists are keyed by level, so 2147483647 / 10 = 214748364 is simply the one key.
    EXPECT_EQ(levels.begin()->first, 214748364);
}

TEST_F(VersionMgr, CollectsPackagesOfTheLocalMajorVersionAndLevel) {
    // The local major version is 12 although 13 is published, so packages for 12 are wanted. The
    // first is already recorded, the last has 1 as its middle number and is left out, and a prefix
    // such as x_ does no harm. Pending is 2000000000 twice; the total adds the recorded 100 but
    // not the 7.
    auto& mgr = Load("#version,12,0,0\n#updatePackage_12_0_1.zip,a,100\n",
                     "#version,13,0,0\n"
                     "#updatePackage_12_0_1.zip,a,100,0\n#updatePackage_12_0_2.zip,b,2000000000,0\n"
                     "#x_updatePackage_12_0_3.zip,c,2000000000,0\n#updatePackage_12_1_1.zip,d,7,0\n");
    GameVersionMgr::PkgList list;
    std::int64_t pending = 0, total = 0;
    mgr.CollectUpdatePkgs(list, pending, total);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->filePath(), "updatePackage_12_0_2.zip");
    EXPECT_EQ(list[1]->filePath(), "x_updatePackage_12_0_3.zip");
    EXPECT_EQ(pending, 4000000000);
    EXPECT_EQ(total, 4000000100);

    mgr.MarkPkgUpdated("updatePackage_12_0_2.zip");
    mgr.MarkPkgUpdated("nothere.zip");
    EXPECT_TRUE(Logged("服务器GameVersion中没有此更新包的版本信息：nothere.zip"));
    mgr.CollectUpdatePkgs(list, pending, total);
    EXPECT_EQ(list.size(), 1u);

    mgr.UpdateMajorVersion();  // the packages of version 12 are no longer collected
    mgr.CollectUpdatePkgs(list, pending, total);
    EXPECT_TRUE(list.empty());
    // Taking over the new major version also drops the package rows recorded for the old one.
    EXPECT_EQ(Table(), "#version,13,0,0\n#config,gameVersionNum:1\n");
}

TEST_F(VersionMgr, NoLocalMajorVersionCollectsNoPackageUntilAdopted) {
    // The odd name with two underscores is what a search with an empty major version would match,
    // and it must not be collected.
    auto& mgr = Load("", "#version,5,0,0\n#updatePackage__0_1.zip,a,1,0\n#updatePackage_5_0_1.zip,a,1,0\n");
    GameVersionMgr::PkgList list;
    std::int64_t pending = 0, total = 0;
    mgr.CollectUpdatePkgs(list, pending, total);
    EXPECT_TRUE(list.empty());
    mgr.UpdateMajorVersion();
    mgr.CollectUpdatePkgs(list, pending, total);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->filePath(), "updatePackage_5_0_1.zip");
}

TEST_F(VersionMgr, MarkingRewritesTheTableThatTheNextRunReads) {
    auto& mgr = Load("b.ab,old,1,1\n#version,1,0,0\n", "a.ab,ma,10,3,23\nb.ab,mb,20,4\n#p.zip,pm,5,0\n");
    mgr.MarkUpdated("a.ab");
    mgr.MarkUpdated("p.zip");  // a package: nothing changes
    mgr.MarkUpdated("b.ab");
    mgr.UpdateResVersByStr("c.ab,mc,1,1\n#bad\nb.ab,mb2,2,2\n");
    // b.ab keeps its place while its row is replaced twice; new files are added behind it. The
    // line #bad is skipped, a.ab loses its type, and 23 / 10 + 1 gives the count of 3.
    const std::string expected = "b.ab,mb2,2,2\na.ab,ma,10,3\nc.ab,mc,1,1\n#version,1,0,0\n#config,gameVersionNum:3\n";
    EXPECT_EQ(Table(), expected);

    std::string version;
    std::int32_t ver = 0, type = 0;
    EXPECT_TRUE(mgr.GetServerResVVT("a.ab", version, ver, type));
    EXPECT_EQ(std::tie(version, ver, type), std::make_tuple(std::string("ma"), 3, 23));
    EXPECT_FALSE(mgr.GetServerResVVT("z.ab", version, ver, type));
    // A failed lookup resets all three outputs, so values from the previous call cannot be taken
    // for an answer.
    EXPECT_EQ(std::tie(version, ver, type), std::make_tuple(std::string(), -1, 0));
    EXPECT_TRUE(mgr.RemoveLoadVerDict("a.ab"));
    EXPECT_FALSE(mgr.RemoveLoadVerDict("a.ab"));
    EXPECT_FALSE(mgr.RemoveLoadVerDict(std::nullopt));

    // The next run also clears the half-written copy of a run killed while rewriting (pid_max
    // is never a process), and leaves those of running processes alone.
    GameVersionMgr::Release();
    scratch.Write("res/v/GameVersion_local.txt.tmp4194304_7", "a.ab,m");
    scratch.Write("res/v/GameVersion_local.txt.tmp1_0", "a.ab,m");
    auto& next = GameVersionMgr::Instance();
    next.InitLocalGameVerionFilePath(TablePath());
    next.InitLocalVersion(Table());
    EXPECT_TRUE(next.GetLocalResVV("c.ab", version, ver));
    EXPECT_EQ(version, "mc");
    EXPECT_FALSE(std::filesystem::exists(TablePath() + ".tmp4194304_7"));
    EXPECT_TRUE(std::filesystem::exists(TablePath() + ".tmp1_0"));
}

TEST_F(VersionMgr, ThrottlesContentLevelMarksUntilTheNextRewrite) {
    auto& mgr = Load("", "a.ab,ma,1,1\nb.ab,mb,1,1\n");
    // Moves the last write far enough back for the first mark to reach the disk at once. The
    // second mark follows too soon and stays in memory until MarkConfig, which does not wait,
    // writes both rows.
    mgr.lastTime = -10;  // more than minLastTime ago
    mgr.MarkUpdatedDLC("a.ab");
    EXPECT_EQ(Table(), "a.ab,ma,1,1\n#config,gameVersionNum:1\n");
    mgr.MarkUpdatedDLC("b.ab");
    EXPECT_EQ(Table(), "a.ab,ma,1,1\n#config,gameVersionNum:1\n");
    mgr.MarkConfig("dlcVersion", "0");
    EXPECT_EQ(Table(), "a.ab,ma,1,1\nb.ab,mb,1,1\n#config,gameVersionNum:1,dlcVersion:0\n");
}

TEST_F(VersionMgr, AFailedRewriteLogsAndKeepsTheLastGoodTable) {
    auto& mgr = Load("", "");
    const std::string good = Table();
    std::string list;
    // The 300 rows come to 14590 bytes, well past the limit of 8192 set below.
    for (int i = 0; i < 300; ++i) list += "some/longer/path/file" + std::to_string(i) + ".ab,0123456789abcdef,1,1\n";
    // Files may not grow past 8 KB from here on: the new table cannot be written whole.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8192, 8192};
    // The hard limit is lowered too, and an unprivileged process cannot raise it again, so the
    // limit also holds for whatever this process writes later.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    TakeLines();
    mgr.UpdateResVersByStr(list);
    EXPECT_TRUE(Logged("[ERROR]: Write LocalVersionFile Error("));
    EXPECT_EQ(Table(), good);
    // Nothing but the table may remain, so the partly written copy has to be removed when the
    // rewrite fails.
    for (const auto& entry : std::filesystem::directory_iterator(scratch / "res/v"))
        EXPECT_EQ(entry.path().filename(), "GameVersion_local.txt");
}
