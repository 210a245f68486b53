#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/scene/Clock.h"
#include "engine/scene/RegisterSceneTypes.h"
#include "engine/script/ScriptMachine.h"
#include "launcher/DriverConfig.h"
#include "launcher/UrlList.h"
#include "platform/MD5Hash.h"
#include "platform/WebTest.h"
#include "update/DLCUpdaterVIP.h"
#include "update/DLCUpdaterVIPPro.h"
#include "update/RegisterUpdateTypes.h"
#include "update/SWDownloader.h"

using namespace Vesk::VeskEngine::Base;
using Vesk::Plugins::Common::DriverConfig;
using Vesk::Plugins::Common::UrlList;
using Vesk::Plugins::Utils::LogRespondData;
using Vesk::Plugins::Utils::MD5Hash;
using Vesk::Serve::Fault;
namespace fs = std::filesystem;

namespace {

/// What a run told its callbacks.
struct Told {
    std::vector<std::int64_t> sizes;
    std::vector<std::int32_t> codes;
    std::vector<std::pair<std::string, float>> progress;

    DLCRun::OnSize OnSize() {
        return DLCRun::OnSize::FromLambda([this](std::int64_t size) { sizes.push_back(size); });
    }
    DLCRun::OnDownloaded OnDownloaded() {
        return DLCRun::OnDownloaded::FromLambda([this](std::int32_t code) { codes.push_back(code); });
    }
    DLCRun::OnDownloadProgress OnProgress() {
        return DLCRun::OnDownloadProgress::FromLambda(
            [this](const std::string& text, float fraction) { progress.emplace_back(text, fraction); });
    }
};

struct Levels : VeskTest::PlatformWebTest {
    Levels() {
        SWDownloader::retryWaitTime = 10;
        DriverConfig::urlList = std::make_shared<UrlList>();
        DriverConfig::urlList->updateUrl = Url("/upd");
        DLCUpdaterVIP::set_simLogRespond(LogRespondData::SimLogRespond::FromLambda(
            [this](std::int32_t code, const std::string&) { reports.push_back(code); }));
    }
    /// Serves `body` at the update URL and gives its published line; `listed` overrides the size.
    std::string Serve(const std::string& path, const std::string& body, int resType, int listed = -1) {
        scratch.Write("srv/upd/" + path, body);
        return path + "," + MD5Hash::Get(body) + "," + std::to_string(listed < 0 ? body.size() : listed) + ",1," +
               std::to_string(resType) + "\n";
    }
    GameVersionMgr& Tables(const std::string& local, const std::string& published) {
        auto& mgr = GameVersionMgr::Instance();
        mgr.InitLocalGameVerionFilePath(scratch / "res/GameVersion_local.txt");
        mgr.InitLocalVersion(local);
        mgr.InitServerVersion(published);
        return mgr;
    }
    static bool Recorded(const std::string& path) {
        std::string version;
        return GameVersionMgr::Instance().GetLocalResV(path, version);
    }
    /// "dlcVersion" of the local table, which reads as 0 when absent.
    static std::string Level() { return GameVersionMgr::Instance().GetLocalConfigValue("dlcVersion").value_or("0"); }
    bool OnDisk(const std::string& path) const { return fs::exists(scratch.path() / "res" / path); }

    std::vector<std::int32_t> reports;
};

}  // namespace

TEST(ContentLevels, ProgressTextByMagnitude) {
    const struct {
        std::int64_t count, size;
        const char* text;
        float fraction;
    } cases[] = {
        {1048576, 2097152, "1.00/2.00M", 0.5f},
        {1024, 2048, "1.00/2.00K", 0.5f},
        {10, 1000, "10/1000B", 0.01f},
        {1024, 1024, "1024/1024B", 1.0f},
        {1048576, 1048576, "1024.00/1024.00K", 1.0f},
        {std::int64_t{3} << 30, std::int64_t{6} << 30, "3072.00/6144.00M", 0.5f},  // past 32 bits
        {0, -1, "0/-1B", -0.0f},
    };
    for (const auto& c : cases) {
        const auto [text, fraction] = DLCRun::GenProgress(c.count, c.size);
        EXPECT_EQ(text, c.text);
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.text;
    }
    const auto [text, fraction] = DLCRun::GenProgress(0, 0);
    EXPECT_EQ(text, "0/0B");
    EXPECT_TRUE(std::isnan(fraction));
}

TEST_F(Levels, FetchesWhatTheLevelLacksRecordsEachFileAndThenTheLevel) {
    const std::string a(5000, 'a'), b(3000, 'b');
    Tables("Base/kept.ab," + MD5Hash::Get("k") + ",1,1\n",
           "Base/kept.ab," + MD5Hash::Get("k") + ",1,1,1\n" + Serve("L1/a.ab", a, 11) +
               Serve("L1/b.ab", b, 12, 100) +  // the table understates it
               Serve("L2/c.ab", "c", 21) + Serve("L0/d.ab", "d", 2));
    Told told;
    DLCUpdaterVIP::DownloadDLC(1, told.OnSize(), told.OnDownloaded(), told.OnProgress());
    EXPECT_TRUE(DLCUpdaterVIP::loading());
    ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return !told.codes.empty(); }));
    EXPECT_EQ(told.codes, std::vector<std::int32_t>{0});
    EXPECT_EQ(told.sizes, std::vector<std::int64_t>{5100});
    EXPECT_EQ(scratch.Read("res/L1/a.ab"), a);
    EXPECT_EQ(scratch.Read("res/L1/b.ab"), b);
    EXPECT_TRUE(Recorded("L1/a.ab") && Recorded("L1/b.ab"));
    EXPECT_FALSE(OnDisk("L2/c.ab") || OnDisk("L0/d.ab"));  // a higher level; a level-0 download type
    EXPECT_EQ(Level(), "1");
    ASSERT_FALSE(told.progress.empty());
    EXPECT_EQ(told.progress.front().first, "0.00/4.98K");
    EXPECT_EQ(told.progress.back().first, "7.81/7.81K");  // the real total
    EXPECT_FALSE(DLCUpdaterVIP::loading());
    EXPECT_NE(scratch.Read("res/GameVersion_local.txt").find("dlcVersion:1"), std::string::npos);

    // At the highest level every missing file is fetched, whatever its type.
    Told all;
    DLCUpdaterVIP::DownloadDLC(2, nullptr, all.OnDownloaded(), nullptr);
    ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return !all.codes.empty(); }));
    EXPECT_EQ(all.codes, std::vector<std::int32_t>{0});
    EXPECT_TRUE(OnDisk("L2/c.ab") && OnDisk("L0/d.ab"));
    EXPECT_EQ(Level(), "2");
    EXPECT_TRUE(reports.empty());
}

TEST_F(Levels, CallbacksThatFailAreLoggedAndTheRunStillEnds) {
    Tables("", Serve("L1/a.ab", "a", 11));
    Told told;
    const auto failSize = DLCRun::OnSize::FromLambda([](std::int64_t) { throw std::runtime_error("size broke"); });
    const auto failProgress = DLCRun::OnDownloadProgress::FromLambda(
        [](const std::string&, float) { throw std::runtime_error("bar broke"); });
    DLCUpdaterVIP::DownloadDLC(1, failSize, told.OnDownloaded(), failProgress);
    ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return !told.codes.empty(); }));
    EXPECT_EQ(told.codes, std::vector<std::int32_t>{0});
    EXPECT_FALSE(DLCUpdaterVIP::loading());
    EXPECT_TRUE(OnDisk("L1/a.ab"));
}

TEST_F(Levels, AFailedFileEndsTheRunWithItsCodeAndKeepsWhatWasRecorded) {
    const struct {
        const char* what;
        Fault fault;
        bool targetIsFolder;
        std::int32_t code, report;
    } cases[] = {
        {"wrong bytes", {.kind = Fault::Kind::WrongBytes}, false, 4, 1003},
        {"not found", {.kind = Fault::Kind::Status, .status = 404}, false, 8, 1001},
        {"reset part-way", {.kind = Fault::Kind::Reset, .after = 10}, false, 2, 1002},  // the body broke
        {"cannot write", {}, true, 2, 1002},
    };
    for (const auto& c : cases) {
        fs::remove_all(scratch.path() / "res");
        Tables("#config,dlcVersion:0\n",
               Serve("L1/good.ab", "good", 11) + Serve("L1/bad.ab", std::string(100, 'x'), 11));
        if (c.targetIsFolder) fs::create_directories(scratch.path() / "res/L1/bad.ab/inside");
        server.ClearFaults();
        server.SetFault("/upd/L1/bad.ab", c.fault);
        reports.clear();
        Told told;
        DLCUpdaterVIP::DownloadDLC(1, told.OnSize(), told.OnDownloaded(), told.OnProgress());
        ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return !told.codes.empty(); })) << c.what;
        EXPECT_EQ(told.codes, std::vector<std::int32_t>{c.code}) << c.what;
        EXPECT_EQ(reports, std::vector<std::int32_t>{c.report}) << c.what;
        EXPECT_TRUE(Recorded("L1/good.ab")) << c.what;
        EXPECT_FALSE(Recorded("L1/bad.ab")) << c.what;
        EXPECT_EQ(Level(), "0") << c.what;
        EXPECT_FALSE(DLCUpdaterVIP::loading()) << c.what;
    }
}

TEST_F(Levels, FileStartsKeepTheGapOfFrames) {
    Tables("", Serve("L1/a.ab", "a", 11) + Serve("L1/b.ab", "b", 11));
    DLCUpdaterVIP::set_waitFrame(300);
    auto& clock = Tessel::Clock::Instance();
    const std::int32_t started = clock.frameCount();
    Told told;
    DLCUpdaterVIP::DownloadDLC(1, nullptr, told.OnDownloaded(), nullptr);
    // The first file starts inside the call and comes in real time, on a worker. Frames run only once
    // it is on disk, each followed by a pause in which a request that it sent reaches the server: so
    // they count the gap, and not the time that the bytes or the request took on this machine.
    ASSERT_TRUE(VeskTest::WaitUntil([&] { return OnDisk("L1/a.ab"); }));
    std::int32_t secondAsked = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (told.codes.empty() && std::chrono::steady_clock::now() < deadline) {
        if (secondAsked < 0 && server.RequestCount("/upd/L1/b.ab") > 0) secondAsked = clock.frameCount();
        Tessel::FrameLoop::Instance().RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(told.codes, std::vector<std::int32_t>{0});
    EXPECT_GE(secondAsked - started, 300);  // no sooner than the gap after the first
}

TEST_F(Levels, ALevelWithNothingToFetchEndsInsideTheCall) {
    Tables("", "Base/a.ab,m,1,1,1\n");
    scratch.Write("res/Base/a.ab", "x");
    GameVersionMgr::Instance().MarkUpdated("Base/a.ab");
    Told told;
    DLCUpdaterVIP::DownloadDLC(0, told.OnSize(), told.OnDownloaded(), told.OnProgress());
    EXPECT_EQ(told.sizes, std::vector<std::int64_t>{0});
    ASSERT_EQ(told.progress.size(), 2u);
    EXPECT_EQ(told.progress[0].first, "0/0B");
    EXPECT_EQ(told.progress[1].first, "0/0B");
    EXPECT_EQ(told.codes, std::vector<std::int32_t>{0});
    EXPECT_EQ(Level(), "0");
}

TEST_F(Levels, ReattachesToTheRunningLevelPausesAndKills) {
    const std::string big(200000, 'z');
    const std::string published = Serve("L1/big.ab", big, 11) + Serve("L2/two.ab", "2", 21);
    Tables("", published);
    // A trickle: one 2000-byte piece every 20 ms, so the run is still on its way while the test acts.
    server.SetFault("/upd/L1/big.ab", {.piece = 2000, .pieceGapMs = 20});
    const auto underway = [](const Told& told) {
        return [&told] { return !told.progress.empty() && told.progress.back().second > 0; };
    };
    const auto temporaryFiles = [&] {
        std::vector<fs::path> found;
        for (const auto& item : fs::directory_iterator(scratch.path() / "res/L1"))
            if (item.path().extension() == ".dlt3") found.push_back(item.path());
        return found;
    };
    Told first;
    DLCUpdaterVIP::DownloadDLC(1, first.OnSize(), first.OnDownloaded(), first.OnProgress());
    ASSERT_TRUE(VeskTest::RunFramesUntil(underway(first)));

    Told again;
    DLCUpdaterVIP::DownloadDLC(1, again.OnSize(), again.OnDownloaded(), again.OnProgress());
    EXPECT_EQ(again.sizes, std::vector<std::int64_t>{200000});  // known already, so at once
    EXPECT_EQ(again.progress.size(), 1u);                       // and progress at once
    EXPECT_EQ(server.RequestCount("/upd/L1/big.ab"), 1);        // no restart

    DLCUpdaterVIP::Stop();
    Tessel::FrameLoop::Instance().RunFrame();
    const std::size_t reported = again.progress.size();
    for (int i = 0; i < 20; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(again.progress.size(), reported);  // nothing reported while paused
    DLCUpdaterVIP::Continue();
    ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return !again.codes.empty(); }));
    EXPECT_EQ(again.codes, std::vector<std::int32_t>{0});  // the callbacks attached last
    EXPECT_TRUE(first.codes.empty());
    EXPECT_EQ(scratch.Read("res/L1/big.ab"), big);

    // Another level while one is held: the held run is killed without a word, its file cancelled.
    Tables("", published);
    Told old;
    DLCUpdaterVIP::DownloadDLC(1, nullptr, old.OnDownloaded(), old.OnProgress());
    ASSERT_TRUE(VeskTest::RunFramesUntil(underway(old)));
    const auto held = temporaryFiles();
    ASSERT_EQ(held.size(), 1u);
    Told other;
    DLCUpdaterVIP::DownloadDLC(2, nullptr, other.OnDownloaded(), nullptr);
    // Gone by the time the call returns. Level 2 fetches the same file again, into a temporary
    // file of its own that may be there already.
    EXPECT_FALSE(fs::exists(held[0])) << held[0];
    ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return !other.codes.empty(); }));
    EXPECT_EQ(other.codes, std::vector<std::int32_t>{0});
    for (int i = 0; i < 10; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(old.codes.empty());

    // KillDLC during a download: nothing more is reported.
    Tables("", published);
    Told killed;
    DLCUpdaterVIP::DownloadDLC(1, nullptr, killed.OnDownloaded(), killed.OnProgress());
    ASSERT_TRUE(VeskTest::RunFramesUntil(underway(killed)));
    DLCUpdaterVIP::KillDLC();
    EXPECT_EQ(temporaryFiles(), std::vector<fs::path>{});
    const std::size_t before = killed.progress.size();
    for (int i = 0; i < 10; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(killed.progress.size(), before);
    EXPECT_TRUE(killed.codes.empty());
    EXPECT_FALSE(DLCUpdaterVIP::loading());
}

TEST_F(Levels, TheLevelledRunClimbsLevelByLevelAndRetriesADigestOnce) {
    Tables("", Serve("L1/a.ab", "a", 11) + Serve("L2/b.ab", "bb", 21) + Serve("L3/c.ab", "ccc", 31) +
                   Serve("L3/flaky.ab", "flaky", 31) + Serve("L3/broken.ab", "broken", 31));
    server.SetFault("/upd/L3/flaky.ab", {.kind = Fault::Kind::WrongBytes, .times = 1});
    server.SetFault("/upd/L3/broken.ab", {.kind = Fault::Kind::WrongBytes});
    std::vector<std::string> levelsDone;
    DLCUpdaterVIPPro::SetDLCDoneCallback(DLCUpdaterVIPPro::DoneCallback::FromLambda(
        [&] { levelsDone.push_back(*GameVersionMgr::Instance().GetLocalConfigValue("dlcVersion")); }));
    Told told;
    DLCUpdaterVIPPro::DownloadDLC(3, {"L3/c.ab"}, told.OnSize(), told.OnDownloaded(), told.OnProgress());
    ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return !told.codes.empty(); }));
    EXPECT_EQ(told.codes, std::vector<std::int32_t>{0});  // the check passed, whatever failed on the way
    EXPECT_EQ(told.sizes, std::vector<std::int64_t>{17});
    EXPECT_EQ(levelsDone, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(Recorded("L1/a.ab") && Recorded("L2/b.ab") && Recorded("L3/c.ab") && Recorded("L3/flaky.ab"));
    EXPECT_FALSE(Recorded("L3/broken.ab"));
    EXPECT_EQ(server.RequestCount("/upd/L3/flaky.ab"), 2);
    EXPECT_EQ(server.RequestCount("/upd/L3/broken.ab"), 2);
    EXPECT_EQ(reports, (std::vector<std::int32_t>{1003, 1003, 1003}));
    EXPECT_EQ(Level(), "3");
    EXPECT_FALSE(DLCUpdaterVIPPro::loading());
}

TEST_F(Levels, TheLevelledRunEndsWithAFailureCodeWhenTheCheckFails) {
    const struct {
        const char* what;
        int requested;
        std::vector<std::string> check;
        bool missingFile;  // one file of level 2 cannot be found
        std::int32_t code;
        const char* level;
        const char* recorded = "0";  // "dlcVersion" before the run
    } cases[] = {
        {"check passes", 2, {"L2/b.ab"}, false, 0, "2"},
        {"check passes, a file failed", 2, {"L2/b.ab"}, true, 0, "2"},
        {"check fails, nothing failed", 2, {"L2/nowhere.ab"}, false, 8, "1"},
        {"check fails, a file failed", 2, {"L2/missing.ab"}, true, 8, "1"},
        {"below the highest, never checked", 1, {"L2/nowhere.ab"}, false, 0, "1"},
        {"above the highest", 3, {}, false, 8, "0"},
        {"a recorded level below zero", 2, {"L2/b.ab"}, false, 0, "2", "-3"},
    };
    for (const auto& c : cases) {
        fs::remove_all(scratch.path() / "res");
        server.ClearFaults();
        std::string published = Serve("L1/a.ab", "a", 11) + Serve("L2/b.ab", "b", 21);
        if (c.missingFile) published += "L2/missing.ab," + MD5Hash::Get("m") + ",1,1,21\n";
        Tables(std::string("#config,dlcVersion:") + c.recorded + "\n", published);
        Told told;
        DLCUpdaterVIPPro::DownloadDLC(c.requested, c.check, told.OnSize(), told.OnDownloaded(), nullptr);
        ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return !told.codes.empty(); })) << c.what;
        EXPECT_EQ(told.codes, std::vector<std::int32_t>{c.code}) << c.what;
        EXPECT_EQ(Level(), c.level) << c.what;
        EXPECT_EQ(Recorded("L2/b.ab"), c.requested == 2) << c.what;
        if (c.requested == 3) {
            EXPECT_TRUE(told.sizes.empty()) << c.what;
            EXPECT_FALSE(OnDisk("L1/a.ab")) << c.what;
        }
    }
}

TEST_F(Levels, TheLevelledRunStopsAtOnceWhenAFileCannotBeWritten) {
    Tables("", Serve("L1/a.ab", "a", 11) + Serve("L1/b.ab", "b", 11) + Serve("L1/c.ab", "c", 11));
    server.SetFault("/upd/L1/a.ab", {.kind = Fault::Kind::Status, .status = 500});
    fs::create_directories(scratch.path() / "res/L1/b.ab/inside");
    Told told;
    DLCUpdaterVIPPro::DownloadDLC(1, {}, told.OnSize(), told.OnDownloaded(), nullptr);
    ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return !told.codes.empty(); }));
    EXPECT_EQ(told.codes, std::vector<std::int32_t>{8 | 2});
    EXPECT_FALSE(OnDisk("L1/c.ab"));
    EXPECT_EQ(server.RequestCount("/upd/L1/c.ab"), 0);
    EXPECT_EQ(Level(), "0");
    for (int i = 0; i < 5; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(told.codes.size(), 1u);
}

TEST_F(Levels, TheLevelledRunWithNothingToFetchRecordsTheLevelAtOnce) {
    Tables("#config,dlcVersion:2\n", Serve("L1/a.ab", "a", 11) + Serve("L3/c.ab", "c", 31));
    Told told;
    DLCUpdaterVIPPro::DownloadDLC(1, {}, told.OnSize(), told.OnDownloaded(), told.OnProgress());
    // Files are missing at level 3 only: the requested level is reached without fetching.
    EXPECT_EQ(told.sizes, std::vector<std::int64_t>{1});
    EXPECT_EQ(told.progress.size(), 1u);
    EXPECT_EQ(told.codes, std::vector<std::int32_t>{0});
    EXPECT_EQ(Level(), "1");  // lowered to the requested level

    Tables("", "Base/a.ab,m,1,1,1\n");
    GameVersionMgr::Instance().MarkUpdated("Base/a.ab");
    Told none;
    DLCUpdaterVIPPro::DownloadDLC(0, {}, none.OnSize(), none.OnDownloaded(), none.OnProgress());
    EXPECT_TRUE(none.sizes.empty() && none.progress.empty());
    EXPECT_EQ(none.codes, std::vector<std::int32_t>{0});
    EXPECT_TRUE(Logged("下载 DLC 0:"));
}

TEST_F(Levels, ALevelDoneCallbackThatRaisesIsLoggedAndTheRunEndsOnce) {
    Tessel::RegisterSceneTypes(Tessel::TypeRegistry::Instance());
    RegisterUpdateTypes(Tessel::TypeRegistry::Instance());
    Tables("", Serve("L1/a.ab", "a", 11));
    Tessel::ScriptMachine lua;
    lua.Run(R"lua(
        local P = Vesk.VeskEngine.Base.DLCUpdaterVIPPro
        codes = {}
        P.SetDLCDoneCallback(function() error("done broke") end)
        P.DownloadDLC(1, {"L1/a.ab"}, nil, function(code) codes[#codes + 1] = code end, nil)
        function ended() return #codes > 0 end
    )lua");
    ASSERT_TRUE(VeskTest::RunFramesUntil([&] { return lua.CallGlobal<bool>("ended"); }));
    for (int i = 0; i < 5; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(Logged("DLC 1 dlcDoneCallback error:")) << "the failure is logged";
    lua.Run(R"lua(
        local P = Vesk.VeskEngine.Base.DLCUpdaterVIPPro
        assert(#codes == 1 and codes[1] == 0, "ended " .. #codes .. " times")
        assert(not P.loading)
        P.SetDLCDoneCallback(nil)
        P.DownloadDLC(1, {}, nil, function(code) codes[#codes + 1] = code end, nil)  -- a new run, not the old one
        assert(#codes == 2 and codes[2] == 0)
    )lua");
    EXPECT_EQ(Level(), "1");
}

TEST_F(Levels, ScriptsDriveTheFrontsAndTheirSettings) {
    Tessel::RegisterSceneTypes(Tessel::TypeRegistry::Instance());
    RegisterUpdateTypes(Tessel::TypeRegistry::Instance());
    Tables("", "Base/a.ab,m,1,1,1\nL3/c.ab,m,1,1,31\n");
    GameVersionMgr::Instance().MarkUpdated("Base/a.ab");
    Tessel::ScriptMachine lua;
    try {
        lua.Run(R"lua(
            local F = Vesk.VeskEngine.Base.DLCUpdaterVIP
            local P = Vesk.VeskEngine.Base.DLCUpdaterVIPPro
            assert(F.GetMaxDLC() == 3 and F.GetCurrentDLC() == 0 and P.GetMaxDLC() == 3)
            assert(F.speedLimit == 512 and F.waitFrame == 0 and F.DLC_DownloadOK == 0 and not F.loading)
            assert(F.downDLC == 3)
            F.downDLC = 2; assert(F.downDLC == 2)
            F.downDLC = 9; assert(F.downDLC == 3)
            F.downDLC = 0; assert(F.downDLC == 3)
            assert(P.downDLC == 3)
            F.minLastTime = 7; assert(P.minLastTime == 7)
            F.speedLimit = 100; assert(F.speedLimit == 100 and P.speedLimit == 512)

            local got = {}
            F.DownloadDLC(0, function(size) got.size = size end, function(code) got.code = code end,
                          function(text, fraction) got.text = text end)
            assert(got.size == 0 and got.code == 0 and got.text == "0/0B", tostring(got.code))

            local item = Vesk.VeskEngine.Base.DLCItem()
            assert(not item.alive)
            local code
            item:StartDLC(0, nil, function(c) code = c end, nil)
            assert(code == 0 and not item.alive and item.dlc == 0)
            local levels = 0
            P.SetDLCDoneCallback(function() levels = levels + 1 end)
            P.DoDLCDoneCallback()
            assert(levels == 1)
        )lua",
                "=test");
    } catch (const Tessel::LuaError& e) {
        ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(GameVersionMgr::Instance().minLastTime, 7);
}
