// A short seeded round of each fault campaign, against the real player and a loopback server.
// `vesk-campaign all` runs them in full.

#include <gtest/gtest.h>

#include "campaign/Campaigns.h"
#include "support/Scratch.h"

using namespace VeskCampaign;

namespace {

struct Campaign : ::testing::Test {
    Campaign()
        : bench({.work = scratch.path() / "work",
                 .player = VESK_PLAYER_PROGRAM,
                 .shim = VESK_FILE_FAULT_SHIM,
                 .sample = VESK_SAMPLE_DIR,
                 .art = VESK_SAMPLE_ART_DIR}) {}

    static void ExpectClean(const Result& result, int rounds) {
        EXPECT_EQ(result.rounds, rounds) << result.campaign;
        for (const auto& failure : result.failures) ADD_FAILURE() << result.campaign << ": " << failure;
    }

    VeskTest::Scratch scratch;
    Workbench bench;
};

}  // namespace

TEST_F(Campaign, TheTableCheckSeesWhatTheDeviceLacks) {
    bench.FreshDevice();
    EXPECT_TRUE(bench.CheckTables(false).empty());
    ASSERT_FALSE(bench.CheckTables(true).empty());  // release 1 on the device, release 2 published
    ASSERT_TRUE(bench.Play({.script = Workbench::UpdateScript()}).UpdateDone());
    ASSERT_TRUE(bench.CheckTables(true).empty());
    const struct {
        const char* file;
        bool remove;
    } damages[] = {{"res/Vesk/Lua/luax.ab", false}, {"res/Vesk/Extra/Level1.ab", true}, {"res/vesk.jar", false}};
    for (const auto& damage : damages) {
        const auto path = bench.data() / damage.file;
        const std::string kept = scratch.Read("work/device/" + std::string(damage.file));
        if (damage.remove)
            std::filesystem::remove(path);
        else
            scratch.Write("work/device/" + std::string(damage.file), kept + "!");
        const auto problems = bench.CheckTables(false);
        ASSERT_EQ(problems.size(), 1u) << damage.file;
        EXPECT_NE(problems[0].find(std::string(damage.file).substr(4)), std::string::npos) << problems[0];
        scratch.Write("work/device/" + std::string(damage.file), kept);
    }
}

TEST_F(Campaign, KilledUpdatesStartWholeNextTime) {
    ExpectClean(RunKill(bench, {.rounds = 4, .seed = 13}), 4);
}

TEST_F(Campaign, EachFailedWriteOrRenameIsReportedAndMended) {
    ExpectClean(RunDisk(bench, {.rounds = 4, .seed = 13}), 4);
}

TEST_F(Campaign, ServerFaultsEndInSuccessOrADialogThatRetryCompletes) {
    ExpectClean(RunNetwork(bench, {.rounds = 4, .seed = 13}), 4);
}

TEST_F(Campaign, RestartsSessionsDownloadsFightsAndMapChangesLeaveNothingBehind) {
    const Result result = RunSoak(bench, {.frames = 20000,
                                          .luaRestartEvery = 250,
                                          .driverRestartEvery = 1000,
                                          .reconnectEvery = 60,
                                          .downloadEvery = 90,
                                          .fightEvery = 30,
                                          .mapStay = 60});
    EXPECT_GE(result.rounds, 4);
    for (const auto& failure : result.failures) ADD_FAILURE() << failure;
}

// A cycle's own state (the map cached, the pools' copies, loads in flight) moves the live count
// by hundreds with the machine's speed, and a restart takes it away; what outlives the restart
// is what may grow.
TEST(SoakGrowth, JudgesWhatOutlivesARestartAndNotTheStateOfTheCycle) {
    const auto samples = [](std::initializer_list<std::pair<std::size_t, std::size_t>> liveAndKept) {
        std::vector<SoakSample> made;
        for (const auto& [live, kept] : liveAndKept)
            made.push_back({.frame = static_cast<int>(made.size()) * 1000,
                            .objects = live,
                            .threads = 9,
                            .descriptors = 20,
                            .kept = made.empty() ? std::map<std::string, std::size_t>{}
                                                 : std::map<std::string, std::size_t>{{"Tessel::Texture2D", kept}}});
        return made;
    };
    const struct {
        const char* what;
        std::vector<SoakSample> samples;
        const char* growth;  // none for no growth
    } cases[] = {
        {"a slow machine's cycles",
         samples({{2652, 0},
                  {2048, 30},
                  {2652, 30},
                  {1835, 30},
                  {2652, 30},
                  {2846, 30},
                  {2901, 30},
                  {2870, 30},
                  {2846, 30},
                  {2855, 30}}),
         nullptr},
        {"a resource cached over one restart and not the next",
         samples({{2652, 0}, {2652, 30}, {2652, 31}, {2652, 30}, {2652, 30}, {2652, 31}, {2652, 30}, {2652, 31}}),
         nullptr},
        {"two objects left behind in each cycle",
         samples({{2652, 0}, {2654, 32}, {2656, 34}, {2658, 36}, {2660, 38}, {2662, 40}, {2664, 42}, {2666, 44}}),
         "from frame 6000 on, the objects kept over a cycle and a full restart grew from 38 to at least 42 (+4 "
         "Tessel::Texture2D)"},
    };
    for (const auto& c : cases) {
        const auto growth = SoakGrowth(c.samples, {.warmUpSamples = 4});
        if (!c.growth)
            EXPECT_TRUE(growth.empty()) << c.what << ": " << growth.front();
        else
            EXPECT_EQ(growth, std::vector<std::string>{c.growth}) << c.what;
    }
}

// One long session without restarts: what play makes, play gives back. The interface's pictures at
// a quiet moment move by about a dozen with the play's timing on a loaded machine: the chat's lines
// show faces and links (each a picture object of its own) as the server's answers came in time, and
// the flying damage numbers' pool grows to the busiest moment of the fights so far. Those three
// classes are given a wider slack; every other class, the Lua heap and the strings are held as
// tightly as ever (and the leak test below holds these too).
TEST_F(Campaign, ALongSessionOfPlayStaysOnItsFirstPlateau) {
    const Result result = RunSession(
        bench, {.rounds = 24,
                .classSlack = {{"Tessel::SceneObject", 24}, {"Tessel::RectTransform", 24}, {"Tessel::Image", 24}}});
    EXPECT_EQ(result.rounds, 25);
    for (const auto& failure : result.failures) ADD_FAILURE() << failure;
}

// The judge sees a leak of either side: a history kept without a cap, and a row of a list (an
// object and its child) made and never destroyed, each a round.
TEST_F(Campaign, ALongSessionThatLeaksFailsOnWhatItLeaks) {
    const Result result = RunSession(bench, {.rounds = 24, .inject = R"lua(
                                                 kept = kept or {}
                                                 kept[#kept + 1] = string.rep("line ", 2000) .. #kept
                                                 local row = Tessel.SceneObject("Row" .. #kept)
                                                 Tessel.SceneObject("Cell").transform:SetParent(row.transform)
                                             )lua"});
    const auto said = [&](const std::string& text) {
        for (const auto& failure : result.failures)
            if (failure.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said("the Lua heap after a full collection grew from"));
    EXPECT_TRUE(said("the live engine objects grew"));
    EXPECT_TRUE(said("Tessel::SceneObject (")) << "the report names the class that grew";
    EXPECT_FALSE(said("registered script strings"));
    EXPECT_EQ(result.failures.size(), 2u);

    // A session too short to hold a plateau and a later cycle is not passed unjudged.
    const Result brief = RunSession(bench, {.rounds = 10, .inject = "kept = kept or {}"});
    EXPECT_EQ(brief.failures, std::vector<std::string>{"10 rounds are too few to judge growth: at least 11"});
}

TEST_F(Campaign, RetryAfterAServerTableOfWrongBytesFetchesTheTableAgain) {
    // Every launcher file then fails its check against the table; the table must come again.
    constexpr const char* table = "/public/VeskBrookvale/mmo/DriverVersion.txt";
    bench.server().SetFault(table, {.kind = Vesk::Serve::Fault::Kind::WrongBytes, .times = 1});
    bench.FreshDevice();
    const int before = bench.server().RequestCount(table);
    const Outcome played = bench.Play({.script = Workbench::UpdateScript(), .timeout = 60});
    EXPECT_TRUE(played.UpdateDone()) << played.Summary();
    EXPECT_TRUE(played.Asked()) << played.Summary();
    EXPECT_EQ(bench.server().RequestCount(table) - before, 2);
    for (const auto& problem : bench.CheckTables(true)) ADD_FAILURE() << problem;
}

// The releases served by nginx, which sends every file compressed whatever the player asks for
// and redirects every request once: an update by either road, and a content level.
TEST(NginxStage, UpdatesByPackageAndBySingleFilesFromACompressingRedirectingServer) {
    VeskTest::Scratch scratch;
    Workbench bench({.work = scratch.path() / "work",
                     .player = VESK_PLAYER_PROGRAM,
                     .shim = VESK_FILE_FAULT_SHIM,
                     .sample = VESK_SAMPLE_DIR,
                     .art = VESK_SAMPLE_ART_DIR,
                     .front = Setup::Front::Nginx});
    for (const Road road : {Road::Package, Road::SingleFiles}) {
        SCOPED_TRACE(RoadName(road));
        bench.SetRoad(road);
        bench.FreshDevice();
        const std::size_t logged = bench.nginx()->AccessLog().size();
        const Outcome played = bench.Play({.script = Workbench::UpdateScript()});
        ASSERT_TRUE(played.UpdateDone()) << played.Summary() << "\n" << played.out;
        EXPECT_FALSE(played.Asked());
        for (const auto& problem : bench.CheckTables(true)) ADD_FAILURE() << problem;
        for (const char* file : {"VeskBrookvale/mmo/GameVersion.ab", "Vesk/Driver/INContent.ab", "vesk.jar",
                                 "Vesk/Lua/luax.ab", "Vesk/Extra/Level1.ab"})
            EXPECT_EQ(scratch.Read("work/device/res/" + std::string(file)),
                      scratch.Read("work/out/server/public/" + std::string(file)))
                << file;
        const std::string log = bench.nginx()->AccessLog().substr(logged);
        const auto has = [&](const std::string& line) { return log.find(line + "\n") != std::string::npos; };
        EXPECT_TRUE(has("/moved/public/VeskBrookvale/mmo/DriverVersion.txt 302 -")) << log;
        EXPECT_TRUE(has("/public/VeskBrookvale/mmo/DriverVersion.txt 200 gzip")) << log;
        EXPECT_TRUE(has("/public/vesk.jar 200 gzip")) << log;
        EXPECT_TRUE(has("/public/Vesk/Extra/Level1.ab 200 gzip")) << log;
        if (road == Road::Package) {
            EXPECT_TRUE(has("/public/packages/updatePackage_1_0_2.zip 200 gzip")) << log;
            EXPECT_FALSE(has("/public/Vesk/Lua/luax.ab 200 gzip")) << log;
        } else {
            EXPECT_TRUE(has("/public/packages/updatePackage_1_0_2.zip 404 -")) << log;
            EXPECT_TRUE(has("/public/Vesk/Lua/luax.ab 200 gzip")) << log;
        }
    }
}
