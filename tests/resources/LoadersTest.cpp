/*
 * Checks what a web load leaves behind: the text of the answer, the file under res/, its .dlt
 * temporary, the local version table and the engine's bundle cache. Most tests publish bytes with
 * Serve, put the digest it returns into a table row through Tables, and then drive frames until
 * the answer comes. The row's last column decides whether the download goes to a file or to
 * memory. Retries and timeouts are tested on ResDownloadHelper alone, with faults set on the
 * server for one URL.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "ResTest.h"
#include "engine/assets/BundleCache.h"
#include "engine/web/WebRequest.h"
#include "platform/BaseCoroutineHelper.h"
#include "resources/ResCachePool.h"
#include "resources/ResVersion.h"

using namespace Vesk::VeskEngine::Base;
using Vesk::Serve::Fault;
using VeskTest::Recorder;

namespace {

struct Loaders : VeskTest::ResWebTest {
    /// One queued load, run to its answer, and the answer's text.
    std::string Load(const std::string& path) {
        auto r = std::make_shared<Recorder>();
        Res().LoadRes(path, Callback(r));
        if (!FramesUntil([&] { return !r->calls.empty(); })) return "<no answer>";
        const auto item = r->calls[0].item;
        const std::string text = Text(item);
        // The text is read first, because giving back the last reference destroys the item. The
        // release also keeps the pool from answering the next Load of the same path, which the
        // request counts below rely on.
        if (item) Res().DelRes(item);
        return text;
    }
    std::string LocalTable() { return scratch.Read("res/v/GameVersion_local.txt"); }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(scratch / relative); }

    static int Count(const std::vector<std::string>& lines, const std::string& text) {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

}  // namespace

TEST_F(Loaders, ADownloadToFileIsVerifiedMovedRecordedAndKeptInTheEngineCache) {
    const std::string md5 = Serve("ui/dl.ab", "downloaded");
    // Read against the checks below, 57 is the number the engine's cache files the bundle under,
    // and the final 2 sends the download to a file.
    Tables("", "ui/dl.ab," + md5 + ",1,57,2\n");
    EXPECT_EQ(Load("ui/dl"), "downloaded");
    EXPECT_EQ(Requests("ui/dl.ab"), 1);  // the verified file fills the cache: no second request
    EXPECT_TRUE(Exists("res/ui/dl.ab"));
    EXPECT_FALSE(Exists("res/ui/dl.ab.dlt1"));
    EXPECT_NE(LocalTable().find("ui/dl.ab," + md5 + ",1,57"), std::string::npos);
    EXPECT_TRUE(Tessel::BundleCache::Instance().IsCached(ResManagerConfig::GetResURI("ui/dl.ab"), 57));

    EXPECT_EQ(Load("ui/dl"), "downloaded");  // now current on the device
    EXPECT_EQ(Requests("ui/dl.ab"), 1);
}

TEST_F(Loaders, ADownloadToMemoryIsFetchedEveryTimeAndLeavesNothingOnTheDevice) {
    const std::string md5 = Serve("ui/mem.ab", "in memory");
    Tables("", "ui/mem.ab," + md5 + ",1,3,14\n");
    EXPECT_EQ(Load("ui/mem"), "in memory");
    EXPECT_EQ(Load("ui/mem"), "in memory");
    EXPECT_EQ(Requests("ui/mem.ab"), 2);
    EXPECT_FALSE(Exists("res/ui/mem.ab"));
    EXPECT_EQ(LocalTable().find("ui/mem.ab"), std::string::npos);
}

TEST_F(Loaders, DownloadsThatDoNotMatchTheirDigestGiveNothing) {
    const std::string md5 = Serve("ui/bad.ab", "bytes");
    std::string upper = md5;
    // The parameter is unsigned char because toupper is undefined for a negative char value.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const struct {
        const char* name;
        int type;
        std::string digest;
        Fault fault;
        std::string text;
    } cases[] = {
        {"wrong bytes to file", 2, md5, {.kind = Fault::Kind::WrongBytes}, "<none>"},
        {"wrong bytes to memory", 4, md5, {.kind = Fault::Kind::WrongBytes}, "<none>"},
        {"upper-case digest to file", 3, upper, {}, "<none>"},  // the file test compares exact text
        {"upper-case digest to memory", 5, upper, {}, "bytes"},
    };
    for (const auto& c : cases) {
        // All cases share one URL and one path. The old fault and, at the end, the pool's contents
        // are cleared so that no case can see what the one before it left.
        server.ClearFaults();
        server.SetFault("/up/ui/bad.ab", c.fault);
        Tables("", "ui/bad.ab," + c.digest + ",1,1," + std::to_string(c.type) + "\n");
        EXPECT_EQ(Load("ui/bad"), c.text) << c.name;
        EXPECT_FALSE(Exists("res/ui/bad.ab.dlt1")) << c.name;
        EXPECT_FALSE(Exists("res/ui/bad.ab")) << c.name;
        Res().Clearup();
    }
}

TEST_F(Loaders, AnOutdatedCopyOnTheDeviceIsKeptAndTheDownloadDropped) {
    const std::string md5 = Serve("ui/old.ab", "published");
    Pack("res", "ui/old.ab", "kept");
    // The device row has number 1 and digest 0000, the published row number 2 and the real digest,
    // so the loader sees an outdated copy and downloads. The move then finds the old file in
    // place, and both file and row stay as they were.
    Tables("ui/old.ab,0000,1,1\n", "ui/old.ab," + md5 + ",1,2,2\n");
    TakeLines();
    EXPECT_EQ(Load("ui/old"), "kept");
    auto lines = TakeLines();
    EXPECT_EQ(Count(lines, "[MovePDRes] " + (scratch / "res/ui/old.ab") + " already exist"), 1);
    EXPECT_EQ(Count(lines, "www load"), 0);  // read from the file, not through the engine's cache
    EXPECT_NE(LocalTable().find("ui/old.ab,0000,1,1"), std::string::npos);

    // Not in any table: logged, then tried from the device.
    PackPackaged("ui/local.ab", "packaged");
    EXPECT_EQ(Load("ui/local"), "packaged");
    EXPECT_TRUE(Logged("[ABResCacheLoad] ui/local.ab not in res version"));

    // A device copy that the engine's cache cannot read is logged with the reason it gave.
    scratch.Write("pkg/ui/broken.ab", "not a bundle");
    EXPECT_EQ(Load("ui/broken"), "<none>");
    lines = TakeLines();
    const auto failed = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("[ABResCacheLoad] www load ") != std::string::npos;
    });
    ASSERT_NE(failed, lines.end());
    EXPECT_NE(failed->find("ui/broken.ab error: "), std::string::npos) << *failed;
    EXPECT_EQ(failed->find("no bundle"), std::string::npos) << *failed;
    // The text "error: " has 7 characters, so the reason starts at offset 7; a size above offset 8
    // means a reason of at least two characters.
    EXPECT_GT(failed->size(), failed->find("error: ") + 8) << *failed;
}

TEST_F(Loaders, TheDownloadHelperRetriesThreeTimesWithPauses) {
    scratch.Write("srv/up/f.bin", std::string(4000, 'x'));
    const auto run = [&](const std::string& path) {
        // The helper gets a function that makes requests, not a request, so that each attempt can
        // start with a fresh one.
        auto helper = std::make_shared<ResDownloadHelper>(ResDownloadHelper::CreateDownloadUWRDelegate::FromLambda(
            [url = server.Url(path)] { return Tessel::WebRequest::Get(url); }));
        auto routine = helper->StartDownload();
        Vesk::Plugins::Base::BaseCoroutineHelper::Instance().StartCoroutine(routine);
        const float start = Tessel::Clock::Instance().time();
        EXPECT_TRUE(FramesUntil([&] { return routine.done(); })) << path;
        const bool got = helper->uwr != nullptr;
        helper->DisposeUWR();
        return std::make_pair(got, Tessel::Clock::Instance().time() - start);
    };

    server.SetFault("/up/f.bin", {.kind = Fault::Kind::Status, .status = 404});
    TakeLines();
    EXPECT_FALSE(run("/up/f.bin").first);
    auto lines = TakeLines();
    // Three attempts all fail, and the pauses lie between them, so there are two and none after
    // the last.
    EXPECT_EQ(Count(lines, "download failed"), 3);
    EXPECT_EQ(Count(lines, "Download wait end"), 2);
    EXPECT_EQ(Count(lines, "download timeout"), 0);

    server.SetFault("/up/f.bin", {.kind = Fault::Kind::Status, .status = 500, .times = 1});
    EXPECT_TRUE(run("/up/f.bin").first);
    lines = TakeLines();
    EXPECT_EQ(Count(lines, "download failed"), 1);
    EXPECT_EQ(Count(lines, "2: download successful"), 1);

    // Bytes, then a pause longer than the stall limit: no limit once something has arrived. Off the
    // fixed step, so that the limit measures the server's real pause.
    Tessel::Clock::Instance().SetFixedStep(false);
    // The server pauses 0.8 s after the first 100 bytes, well over the 0.3 s limit, so a limit
    // still running after the first bytes would show as a timeout. The limit is static and is put
    // back to 3 below, which the last sum needs.
    ResDownloadHelper::timeOutLimit = 0.3f;
    server.SetFault("/up/f.bin", {.kind = Fault::Kind::Stall, .after = 100, .milliseconds = 800, .piece = 100});
    EXPECT_TRUE(run("/up/f.bin").first);
    EXPECT_EQ(Count(TakeLines(), "download timeout"), 0);
    Tessel::Clock::Instance().SetFixedStep(true);
    ResDownloadHelper::timeOutLimit = 3;

    server.SetFault("/up/f.bin", {.kind = Fault::Kind::Stall, .after = -1});
    const auto [got, seconds] = run("/up/f.bin");
    EXPECT_FALSE(got);
    EXPECT_EQ(Count(TakeLines(), "download timeout"), 3);
    // Three attempts of 3 s each and two pauses of 0.5 s make 10 s, with 0.2 s allowed for whole
    // frames.
    EXPECT_NEAR(seconds, 3 * 3 + 2 * 0.5, 0.2);
}

TEST_F(Loaders, TheDirectLoaderKeepsADownloadWithoutTheEngineCache) {
    const std::string md5 = Serve("ui/direct.ab", "direct");
    Tables("", "ui/direct.ab," + md5 + ",1,9,2\n");
    auto r = std::make_shared<Recorder>();
    Res().LoadRes(std::make_shared<LoadParam>("ui/direct", Callback(r), std::any(), LoadPriority::Normal,
                                              BaseResLoadType::BRLT_ABLoad));
    ASSERT_TRUE(FramesUntil([&] { return !r->calls.empty(); }));
    EXPECT_EQ(Text(r->calls[0].item), "direct");
    EXPECT_TRUE(Exists("res/ui/direct.ab"));
    EXPECT_FALSE(Tessel::BundleCache::Instance().IsCached(ResManagerConfig::GetResURI("ui/direct.ab"), 9));

    ResVersion rv;
    const Tessel::Bytes bytes = Tessel::ToBytes("saved");
    TakeLines();
    // 0000 is not the digest of these bytes, so the save is refused; the later call passes the
    // computed digest and gets both the file and its table row.
    EXPECT_FALSE(rv.SavePDRes("ui/saved.ab", "0000", bytes));
    EXPECT_TRUE(Logged("Download Res not correct ui/saved.ab"));
    Tables("", "ui/saved.ab," + Vesk::Plugins::Utils::MD5Hash::Get(bytes) + ",5,3,4\n");
    EXPECT_TRUE(rv.SavePDRes("ui/saved.ab", Vesk::Plugins::Utils::MD5Hash::Get(bytes), bytes));
    EXPECT_EQ(scratch.Read("res/ui/saved.ab"), "saved");
    EXPECT_NE(LocalTable().find("ui/saved.ab"), std::string::npos);
}
