#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "engine/foundation/Bytes.h"
#include "platform/MD5Hash.h"
#include "platform/PlatformTest.h"
#include "serve/StandInServer.h"
#include "support/RefusingPort.h"
#include "update/SWDownloadFile.h"

using namespace Vesk::VeskEngine::Base;
using Vesk::Plugins::Utils::MD5Hash;
using Vesk::Serve::Fault;
namespace fs = std::filesystem;

namespace {

std::string Pattern(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return body;
}

std::string Upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct Downloads : VeskTest::PlatformTest {
    Downloads() : server({.root = (scratch.path() / "srv").string()}) {
        fs::create_directories(scratch.path() / "srv");
        server.Start();
        SWDownloader::retryWaitTime = 20;
    }

    struct Outcome {
        int calls = 0;
        std::int32_t result = 99;
        std::string info;
    };

    /// Starts a download of `path` on the server into dst/<name>.
    std::shared_ptr<SWDownloadFile> Begin(const std::string& path, const std::string& md5, Outcome& outcome,
                                          const std::string& url = {}) {
        auto download = std::make_shared<SWDownloadFile>(url.empty() ? server.Url(path) : url, md5, Target());
        download->Start([&outcome](std::int32_t result, const std::string& info) {
            ++outcome.calls;
            outcome.result = result;
            outcome.info = info;
        });
        return download;
    }
    /// Polls as the owner's frames do until the callback ran; false after `seconds`.
    static bool Finish(SWDownloadFile& download, const Outcome& outcome, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (outcome.calls == 0) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            download.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string Target() const { return scratch / "dst/file.bin"; }
    /// The temporary files left beside the target.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> left;
        if (!fs::exists(scratch.path() / "dst")) return left;
        for (const auto& item : fs::directory_iterator(scratch.path() / "dst"))
            if (item.path().extension() == ".dlt3") left.push_back(item.path().filename().string());
        return left;
    }
    /// Waits for abandoned workers to clean up after themselves.
    bool NoLeftoversWithin(double seconds) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!Leftovers().empty()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    Vesk::Serve::StandInServer server;
};

}  // namespace

TEST_F(Downloads, VerifiesTheBodyThenReplacesTheTargetInOneStep) {
    const std::string body = Pattern(300000);
    scratch.Write("srv/big.bin", body);
    scratch.Write("srv/empty.bin", "");
    server.SetFault("/empty.bin", {.chunked = true});
    scratch.Write("dst/file.bin", "old content");
    Outcome outcome;
    auto download = Begin("/big.bin", Upper(MD5Hash::Get(body)), outcome);  // a digest in upper case matches
    ASSERT_TRUE(Finish(*download, outcome));
    EXPECT_EQ(outcome.result, SWDownloadFile::SWDF_SUCCESS);
    EXPECT_EQ(outcome.info, "");
    EXPECT_TRUE(scratch.Read("dst/file.bin") == body);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(download->Update(), 300000);  // polling after delivery calls nothing
    EXPECT_EQ(outcome.calls, 1);

    Outcome empty;
    auto second = Begin("/empty.bin", MD5Hash::Get(std::string_view()), empty);
    ASSERT_TRUE(Finish(*second, empty));
    EXPECT_EQ(empty.result, SWDownloadFile::SWDF_SUCCESS);
    EXPECT_TRUE(scratch.Read("dst/file.bin").empty());
}

TEST_F(Downloads, EveryServerFaultLeavesTheTargetAndNoTemporaryFile) {
    const std::string body = Pattern(100000);
    scratch.Write("srv/f.bin", body);
    SWSinDownloader::SW_WS_TIMEOUT_MS = 300;
    const struct {
        const char* what;
        Fault fault;
        std::int32_t result;
        int requests;
    } cases[] = {
        {"not found", {.kind = Fault::Kind::Status, .status = 404}, SWDownloadFile::SWDF_ERROR_DOWNLOADFAILED, 3},
        {"server error", {.kind = Fault::Kind::Status, .status = 503}, SWDownloadFile::SWDF_ERROR_DOWNLOADFAILED, 3},
        {"stall",
         {.kind = Fault::Kind::Stall, .after = 20000, .milliseconds = 3000},
         SWDownloadFile::SWDF_ERROR_SAVEFAILED,
         1},
        {"cut", {.kind = Fault::Kind::Cut, .after = 20000}, SWDownloadFile::SWDF_ERROR_SAVEFAILED, 1},
        {"reset", {.kind = Fault::Kind::Reset, .after = 20000}, SWDownloadFile::SWDF_ERROR_SAVEFAILED, 1},
        {"wrong bytes", {.kind = Fault::Kind::WrongBytes}, SWDownloadFile::SWDF_ERROR_MD5FAILED, 1},
    };
    for (const auto& c : cases) {
        scratch.Write("dst/file.bin", "old content");
        server.ClearFaults();
        server.SetFault("/f.bin", c.fault);
        const int before = server.RequestCount("/f.bin");
        Outcome outcome;
        auto download = Begin("/f.bin", MD5Hash::Get(body), outcome);
        ASSERT_TRUE(Finish(*download, outcome)) << c.what;
        EXPECT_EQ(outcome.result, c.result) << c.what;
        EXPECT_EQ(server.RequestCount("/f.bin") - before, c.requests) << c.what;
        EXPECT_EQ(scratch.Read("dst/file.bin"), "old content") << c.what;
        EXPECT_TRUE(Leftovers().empty()) << c.what;
        if (c.result == SWDownloadFile::SWDF_ERROR_MD5FAILED) {
            EXPECT_NE(outcome.info.find("Status:OK"), std::string::npos) << outcome.info;
        }
        if (c.result == SWDownloadFile::SWDF_ERROR_DOWNLOADFAILED) {
            EXPECT_EQ(outcome.info, "") << c.what;
        }
    }
}

TEST_F(Downloads, ARefusedConnectionIsTriedThreeTimes) {
    const VeskTest::RefusingPort refusing;
    Outcome outcome;
    auto download = Begin("", MD5Hash::Get(std::string_view()), outcome,
                          "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x");
    ASSERT_TRUE(Finish(*download, outcome));
    EXPECT_EQ(outcome.result, SWDownloadFile::SWDF_ERROR_DOWNLOADFAILED);
    // Each attempt's failure reaches the log as the download is polled.
    for (int i = 0; i < 3; ++i) download->Update();
    EXPECT_TRUE(Logged("[SWSinDownloader] op StartDownload error("));
}

TEST_F(Downloads, PausesResumesAndCancels) {
    const std::string body = Pattern(2000000);
    scratch.Write("srv/slow.bin", body);
    server.SetFault("/slow.bin", {.piece = 8192, .pieceGapMs = 2});
    Outcome outcome;
    auto download = Begin("/slow.bin", MD5Hash::Get(body), outcome);
    while (download->GetDownloadSize() < 100000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A second, unpaused download is the clock: each window lasts until it has moved on by a few
    // pieces, so that a machine too slow to have moved the paused one cannot pass for a pause.
    scratch.Write("srv/witness.bin", body);
    server.SetFault("/witness.bin", {.piece = 1024, .pieceGapMs = 2});
    fs::create_directories(scratch.path() / "witness");
    auto witness =
        std::make_shared<SWDownloadFile>(server.Url("/witness.bin"), MD5Hash::Get(body), scratch / "witness/file.bin");
    witness->Start([](std::int32_t, const std::string&) {});
    const auto window = [&] {
        const auto from = witness->GetDownloadSize();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (witness->GetDownloadSize() < from + 16384 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(witness->GetDownloadSize(), from + 16384) << "the unpaused download did not move either";
    };
    download->SetPauseState(true);
    window();  // a piece under way when the pause came still lands
    const auto paused = download->GetDownloadSize();
    window();
    EXPECT_EQ(download->GetDownloadSize(), paused);
    witness->Destroy();
    download->SetPauseState(false);
    ASSERT_TRUE(Finish(*download, outcome));
    EXPECT_EQ(outcome.result, SWDownloadFile::SWDF_SUCCESS);
    EXPECT_TRUE(scratch.Read("dst/file.bin") == body);

    scratch.Write("dst/file.bin", "old content");
    Outcome cancelled;
    auto again = Begin("/slow.bin", MD5Hash::Get(body), cancelled);
    while (again->GetDownloadSize() < 100000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    again->Cancel();
    for (int i = 0; i < 5; ++i) again->Update();
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_TRUE(Leftovers().empty());
    EXPECT_EQ(scratch.Read("dst/file.bin"), "old content");

    Outcome destroyed;
    auto third = Begin("/slow.bin", MD5Hash::Get(body), destroyed);
    third->Destroy();
    EXPECT_EQ(destroyed.calls, 1);
    EXPECT_EQ(destroyed.result, SWDownloadFile::SWDF_ERROR_EXCEPTION);
}

TEST_F(Downloads, AnAbandonedWorkerLeavesANewerDownloadOfThePathAlone) {
    const std::string body = Pattern(200000);
    scratch.Write("srv/f.bin", body);
    // Only the first request stalls, longer than the owner waits for its worker.
    server.SetFault("/f.bin", {.kind = Fault::Kind::Stall, .after = 50000, .milliseconds = 3000, .times = 1});
    Outcome first;
    auto old = Begin("/f.bin", MD5Hash::Get(body), first);
    while (old->GetDownloadSize() < 40000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    old->Cancel();  // gives up on the worker after two seconds

    Outcome second;
    auto fresh = Begin("/f.bin", MD5Hash::Get(body), second);
    ASSERT_TRUE(Finish(*fresh, second));
    EXPECT_EQ(second.result, SWDownloadFile::SWDF_SUCCESS);
    EXPECT_TRUE(scratch.Read("dst/file.bin") == body);
    EXPECT_NE(old->tmpFilePath(), fresh->tmpFilePath());
    EXPECT_TRUE(NoLeftoversWithin(10));  // the old worker removed its own file when the stall ended
    EXPECT_TRUE(scratch.Read("dst/file.bin") == body);
    EXPECT_EQ(first.calls, 0);
}

TEST(DownloadSpeed, LimitBecomesAPauseAfterEachChunk) {
    SWDownloadFile download("http://127.0.0.1:1/x", "", "unused");
    const struct {
        float speed;
        std::int32_t sleepMs;
    } cases[] = {{0, 0}, {-5, 0}, {512, 15}, {10000, 0}, {1, 8000}, {1e-30f, INT32_MAX}};
    for (const auto& c : cases) {
        download.SetSpeedLimit(c.speed);
        EXPECT_EQ(download.speedLimitSleepMs(), c.sleepMs) << c.speed;
    }
}
