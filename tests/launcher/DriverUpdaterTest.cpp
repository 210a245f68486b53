#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/FrameLoop.h"
#include "launcher/DriverConfig.h"
#include "launcher/DriverUpdater.h"
#include "launcher/DriverVersionMgr.h"
#include "platform/BVHelper.h"
#include "platform/BaseCoroutineHelper.h"
#include "platform/MD5Hash.h"
#include "platform/SimpleDownloader.h"
#include "platform/WebTest.h"

using namespace Vesk::Plugins::UpdateSys;
using Vesk::Plugins::Base::BaseCoroutineHelper;
using Vesk::Plugins::Common::BVHelper;
using Vesk::Plugins::Common::DriverConfig;
using Vesk::Plugins::Common::UrlList;
using Vesk::Plugins::Utils::LogRespondData;
using Vesk::Plugins::Utils::MD5Hash;
using Vesk::Plugins::Utils::SimpleDownloader;
using Vesk::Serve::Fault;

namespace {

std::string Upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct Launcher : VeskTest::PlatformWebTest {
    Launcher() {
        SimpleDownloader::timeOutLimit = 1e9f;  // fixed-step frames pass faster than any answer
        DriverConfig::urlList = std::make_shared<UrlList>();
        DriverConfig::urlList->updateUrl = Url("/upd");
        DriverUpdater::simLogRespond = LogRespondData::SimLogRespond::FromLambda(
            [this](std::int32_t code, const std::string& text) { reports.emplace_back(code, text); });
    }
    static std::string Relative(std::string_view name) { return "res/" + BVHelper::GetBVPath(name); }
    void Tables(const std::string& local, const std::string& server) {
        scratch.Write(Relative("DriverVersion_local.txt"), local);
        scratch.Write(Relative("DriverVersion.txt"), server);
        DriverVersionMgr::Instance().Init();
    }
    std::string LocalTable() const { return scratch.Read(Relative("DriverVersion_local.txt")); }

    /// What one UpdateFile told its caller, and in which frame its routine ended.
    struct Outcome {
        int downloaded = 0, failed = 0, progress = 0;
        std::string body;
        std::int64_t endFrame = -1, failedFrame = -1;
    };
    Outcome Update(const std::string& filePath) {
        Outcome o;
        auto& clock = Tessel::Clock::Instance();
        auto routine =
            DriverUpdater::UpdateFile(filePath, DriverUpdater::OnDownloaded::FromLambda([&](const Tessel::Bytes& body) {
                                          ++o.downloaded;
                                          o.body.assign(body.begin(), body.end());
                                      }),
                                      DriverUpdater::OnDownloadFailed::FromLambda([&] {
                                          ++o.failed;
                                          o.failedFrame = clock.frameCount();
                                      }),
                                      DriverUpdater::OnDownloadProgress::FromLambda([&](float) { ++o.progress; }));
        BaseCoroutineHelper::Instance().StartCoroutine(routine);
        EXPECT_TRUE(VeskTest::RunFramesUntil([&] { return routine.done(); })) << filePath;
        o.endFrame = clock.frameCount();
        return o;
    }

    std::vector<std::pair<std::int32_t, std::string>> reports;
};

}  // namespace

TEST_F(Launcher, WritesAndMarksAFileOnlyWhenItsDigestMatchesTheServerTable) {
    const std::string body(30000, 'v');
    const std::string md5 = MD5Hash::Get(body);
    const std::string path = BVHelper::GetBVPath("Driver/view.ab");
    scratch.Write("srv/upd/" + path, body);
    scratch.Write("srv/" + md5 + "/" + path, body);
    const struct {
        const char* what;
        std::string serverLine;  // the file's line in the server table
        std::string updateUrl;
        Fault fault;
        std::int32_t report;  // 0 for a success
    } cases[] = {
        {"plain", path + "," + md5 + ",30000,7", Url("/upd"), {}, 0},
        {"digest in the URL", path + "," + md5 + ",30000,7", Url("/{0}"), {}, 0},
        {"wrong bytes", path + "," + md5 + ",30000,7", Url("/upd"), {.kind = Fault::Kind::WrongBytes}, 1003},
        {"upper-case digest", path + "," + Upper(md5) + ",30000,7", Url("/upd"), {}, 1003},  // never matches
        {"not in the server table", "other.ab," + md5 + ",1,1", Url("/upd"), {}, 1003},
        {"cut body", path + "," + md5 + ",30000,7", Url("/upd"), {.kind = Fault::Kind::Cut, .after = 1000}, 1001},
        {"not found", path + "," + md5 + ",30000,7", Url("/none"), {}, 1001},
    };
    for (const auto& c : cases) {
        Tables("keep.ab,k,1,1", c.serverLine);
        scratch.Write("res/" + path, "old");
        reports.clear();
        server.ClearFaults();
        server.SetFault("/upd/" + path, c.fault);
        DriverConfig::urlList->updateUrl = c.updateUrl;
        const Outcome o = Update(path);
        const bool ok = c.report == 0;
        EXPECT_EQ(o.downloaded, ok ? 1 : 0) << c.what;
        EXPECT_EQ(o.failed, ok ? 0 : 1) << c.what;
        EXPECT_EQ(scratch.Read("res/" + path), ok ? body : "old") << c.what;
        EXPECT_EQ(LocalTable(), ok ? "keep.ab,k,1,1\n" + c.serverLine : "keep.ab,k,1,1") << c.what;
        if (ok) {
            EXPECT_EQ(o.body, body) << c.what;
            EXPECT_GE(o.progress, 1) << c.what;
        } else {
            EXPECT_EQ(o.endFrame, o.failedFrame + 1) << c.what;  // the routine ends one frame after
        }
        ASSERT_EQ(reports.size(), ok ? 0u : 1u) << c.what;
        if (!ok) {
            EXPECT_EQ(reports[0].first, c.report) << c.what;
            EXPECT_TRUE(reports[0].second.starts_with("url=" + c.updateUrl)) << reports[0].second;
        }
    }
}

TEST_F(Launcher, MakesOneDownloadPerCallAndReportsNothingWithoutADelegate) {
    const std::string path = BVHelper::GetBVPath("Driver/start.ab");
    scratch.Write("srv/upd/" + path, "new");
    Tables("", path + "," + MD5Hash::Get("new") + ",3,1");
    server.SetFault("/upd/" + path, {.kind = Fault::Kind::Status, .status = 404});
    DriverUpdater::simLogRespond = nullptr;
    const int before = server.RequestCount("/upd/" + path);
    const Outcome o = Update(path);
    EXPECT_EQ(o.failed, 1);
    // One call is one download, with the downloader's own attempts inside it.
    EXPECT_EQ(server.RequestCount("/upd/" + path) - before, SimpleDownloader::MAX_RETRYTIME);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(Logged("[DriverUpdater] [1]: Download Failed (" + Url("/upd") + "/" + path + ")"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "res" / path));
}
