#include <algorithm>
#include <regex>
#include <stdexcept>

#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"
#include "platform/BaseCoroutineHelper.h"
#include "platform/SimpleDownloader.h"
#include "platform/WebTest.h"

using VeskTest::RunFramesUntil;

using namespace Vesk::Plugins::Utils;
using Tessel::Clock;
using Tessel::WebRequest;
using Vesk::Serve::Fault;

namespace {

/// What a download reported, taken inside its callbacks.
struct Outcome {
    int calls = 0, progressCalls = 0;
    bool ok = false, hadRequest = false;
    std::string body, error, url;
    std::shared_ptr<WebRequest> request;  // kept to see that the downloader released it
};

struct Downloads : VeskTest::PlatformWebTest {
    // Fixed-step frames take next to no real time, so thousands of them pass while a reply is on its
    // way and it would look like a stall; only the stall cases keep the real limit.
    Downloads() { SimpleDownloader::timeOutLimit = NoLimit; }
    static constexpr float NoLimit = 1e9f;

    static SimpleDownloader::OnDownloadFinished Finished(Outcome& o) {
        return SimpleDownloader::OnDownloadFinished::FromLambda(
            [&o](bool ok, const std::shared_ptr<WebRequest>& request) {
                ++o.calls;
                o.ok = ok;
                o.request = request;
                o.hadRequest = request != nullptr;
                if (!request) return;
                o.url = request->url();
                o.error = request->error().value_or("");
                if (request->downloadHandler()) o.body = request->downloadHandler()->text();
            });
    }
    static SimpleDownloader::OnDownloadProgress Progress(Outcome& o) {
        return SimpleDownloader::OnDownloadProgress::FromLambda([&o](float) { ++o.progressCalls; });
    }

    /// Starts the routine on the routine host and runs frames until the download has reported.
    bool Run(Tessel::Routine routine, const Outcome& o, double seconds = 20) {
        Vesk::Plugins::Base::BaseCoroutineHelper::Instance().StartCoroutine(routine);
        return RunFramesUntil([&] { return o.calls > 0; }, seconds);
    }

    int Count(const std::vector<std::string>& lines, const std::string& text) {
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
};

}  // namespace

TEST_F(Downloads, AnswerAtOnceIsOneAttemptAndTheRequestIsReleasedAfterTheCallback) {
    scratch.Write("srv/a.txt", "hello there");
    Outcome o;
    ASSERT_TRUE(Run(SimpleDownloader::DownloadFile(Url("/a.txt"), false, Finished(o), Progress(o)), o));
    EXPECT_EQ(o.calls, 1);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.body, "hello there");
    EXPECT_GE(o.progressCalls, 1);
    EXPECT_EQ(o.request->downloadHandler(), nullptr);

    const auto lines = TakeLines();
    EXPECT_EQ(Count(lines, "begin download"), 1);
    EXPECT_EQ(Count(lines, "[1]: begin download (" + Url("/a.txt") + ")"), 1);
    EXPECT_EQ(Count(lines, "1: download successful (" + Url("/a.txt") + ")"), 1);
    for (int i = 0; i < 5; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(o.calls, 1);
}

TEST_F(Downloads, FailedAttemptsAreRetriedThreeTimesWithWaitsBetween) {
    const struct {
        const char* name;
        Fault fault;
        bool ok;
        bool errorText;  // the failed request carries an error text
        double atLeast;  // seconds of real time the whole run takes
    } cases[] = {
        {"status", {.kind = Fault::Kind::Status, .status = 404}, false, true, 1.0},
        {"status twice", {.kind = Fault::Kind::Status, .status = 503, .times = 2}, true, false, 1.0},
        {"cut", {.kind = Fault::Kind::Cut, .after = 100}, false, true, 1.0},
        {"reset", {.kind = Fault::Kind::Reset, .after = 100}, false, true, 1.0},
        {"silent", {.kind = Fault::Kind::Stall, .after = -1}, false, false, 3 * 3 + 2 * 0.5},
        {"stops", {.kind = Fault::Kind::Stall, .after = 100, .piece = 100}, false, false, 3 * 3 + 2 * 0.5},
    };
    scratch.Write("srv/f.bin", std::string(2000, 'x'));
    for (const auto& c : cases) {
        const std::string path = std::string("/f.bin");
        server.ClearFaults();
        server.SetFault(path, c.fault);
        const int before = server.RequestCount(path);
        const bool stall = c.fault.kind == Fault::Kind::Stall;
        SimpleDownloader::timeOutLimit = stall ? 3 : NoLimit;
        const float start = Clock::Instance().realtimeSinceStartup();

        Outcome o;
        ASSERT_TRUE(Run(SimpleDownloader::DownloadFile(Url(path), false, Finished(o), nullptr), o)) << c.name;
        EXPECT_EQ(o.calls, 1) << c.name;
        EXPECT_EQ(o.ok, c.ok) << c.name;
        EXPECT_TRUE(o.hadRequest) << c.name;
        EXPECT_EQ(!o.error.empty(), c.errorText) << c.name << ": " << o.error;
        // An attempt may time out before its request reaches the server.
        if (!stall) {
            EXPECT_EQ(server.RequestCount(path) - before, 3) << c.name;
        }
        EXPECT_GE(Clock::Instance().realtimeSinceStartup() - start, c.atLeast - 0.05) << c.name;

        const auto lines = TakeLines();
        EXPECT_EQ(Count(lines, "begin download"), 3) << c.name;
        EXPECT_EQ(Count(lines, "[3]: begin download"), 1) << c.name;
        EXPECT_EQ(Count(lines, "Download wait begin"), 2) << c.name;
        EXPECT_EQ(Count(lines, "Download wait end"), 2) << c.name;
        EXPECT_EQ(Count(lines, "[SimpleDownloader] [1]: download failed (" + Url(path) + ")-("), 1) << c.name;
        EXPECT_EQ(Count(lines, "download timeout"), stall ? 3 : 0) << c.name;
        EXPECT_EQ(Count(lines, "3: download successful"), c.ok ? 1 : 0) << c.name;
    }
}

// Off the fixed step, so that the server's real pauses are what the stall limit measures.
TEST_F(Downloads, ADownloadThatKeepsMovingIsNeverCutOff) {
    Clock::Instance().SetFixedStep(false);
    SimpleDownloader::timeOutLimit = 0.4f;
    scratch.Write("srv/slow.bin", std::string(1500, 's'));
    for (const bool chunked : {false, true}) {
        server.SetFault("/slow.bin", {.chunked = chunked, .piece = 100, .pieceGapMs = 80});  // 1.2 s in all
        Outcome o;
        ASSERT_TRUE(Run(SimpleDownloader::DownloadFile(Url("/slow.bin"), false, Finished(o), Progress(o)), o));
        EXPECT_TRUE(o.ok) << chunked;
        EXPECT_EQ(o.body.size(), 1500u) << chunked;
        EXPECT_EQ(Count(TakeLines(), "begin download"), 1) << chunked;
    }
}

TEST_F(Downloads, UrlTemplatesAreFilledWithTheDigestOrAStamp) {
    for (const char* file : {"srv/files/d41d8cd98f00b204e9800998ecf8427e.txt", "srv/plain.txt", "srv/stamp.txt"})
        scratch.Write(file, "x");
    const std::regex stamp(R"(\d{19})");
    const struct {
        std::string url;
        std::optional<std::string> randomVer;
        std::string path;    // what the server was asked for
        std::string suffix;  // the request's URL after the server's address and that path
    } cases[] = {
        {Url("/files/{0}.txt"), "d41d8cd98f00b204e9800998ecf8427e", "/files/d41d8cd98f00b204e9800998ecf8427e.txt", ""},
        {Url("/plain.txt"), "abc", "/plain.txt", ""},
        {Url("/stamp.txt?v={0}"), std::nullopt, "/stamp.txt", "?v=#"},  // # stands for the stamp
    };
    for (const auto& c : cases) {
        Outcome o;
        ASSERT_TRUE(Run(SimpleDownloader::DownloadURFile(c.url, c.randomVer, Finished(o), nullptr), o)) << c.url;
        EXPECT_TRUE(o.ok) << c.url;
        EXPECT_EQ(server.RequestCount(c.path), 1) << c.url;
        std::string rest = o.url.substr(Url(c.path).size());
        if (auto hash = c.suffix.find('#'); hash != std::string::npos) {
            EXPECT_TRUE(std::regex_match(rest.substr(hash), stamp)) << rest;
            rest = rest.substr(0, hash) + "#";
        }
        EXPECT_EQ(rest, c.suffix);
    }

    // One unmatched brace: no routine, and the failure is reported at once without a request.
    Outcome bad;
    const auto none = SimpleDownloader::DownloadURFile(Url("/a{.txt"), "x", Finished(bad), nullptr);
    EXPECT_EQ(none.state(), nullptr);
    EXPECT_EQ(bad.calls, 1);
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.hadRequest);
    EXPECT_TRUE(Logged("DownloadURFile rewrite url(" + Url("/a{.txt") + ") error: "));
}

TEST_F(Downloads, AppendedStampsAreFreshPerAttemptAndFollowAnExistingQuery) {
    scratch.Write("srv/q.txt", "q");
    server.SetFault("/q.txt", {.kind = Fault::Kind::Status, .status = 500, .times = 1});
    Outcome o;
    ASSERT_TRUE(Run(SimpleDownloader::DownloadFile(Url("/q.txt"), true, Finished(o), nullptr), o));
    EXPECT_TRUE(o.ok) << o.error;
    std::vector<std::string> urls;
    for (const auto& line : TakeLines())
        if (auto at = line.find("begin download ("); at != std::string::npos) urls.push_back(line.substr(at));
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_NE(urls[0], urls[1]);

    // The stamp follows a query as a second one; the stand-in server refuses such a URL, which
    // does not matter here.
    Outcome q;
    ASSERT_TRUE(Run(SimpleDownloader::DownloadFile(Url("/q.txt?a=b c"), true, Finished(q), nullptr), q));
    const std::regex form(R"(.*/q\.txt\?a=b%20c\?v=\d{19})");
    EXPECT_TRUE(std::regex_match(q.url, form)) << q.url;
}

TEST_F(Downloads, FailingCallbacksAreLoggedAndTheDownloadGoesOn) {
    scratch.Write("srv/a.txt", "a");
    Outcome o;
    auto progress = SimpleDownloader::OnDownloadProgress::FromLambda([](float) { throw std::runtime_error("p!"); });
    auto finished =
        SimpleDownloader::OnDownloadFinished::FromLambda([&o](bool ok, const std::shared_ptr<WebRequest>& request) {
            ++o.calls;
            o.ok = ok;
            o.request = request;
            throw std::runtime_error("f!");
        });
    ASSERT_TRUE(Run(SimpleDownloader::DownloadFile(Url("/a.txt"), false, finished, progress), o));
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.request->downloadHandler(), nullptr);
    const auto lines = TakeLines();
    EXPECT_GE(Count(lines, "SimpleDownloader onDownloadProgress call error (" + Url("/a.txt") + ")(p!)"), 1);
    EXPECT_EQ(Count(lines, "SimpleDownloader onDownloadFinished call error (" + Url("/a.txt") + ")(f!)"), 1);
}

TEST_F(Downloads, StoppingADownloadEndsItWithoutACallback) {
    server.SetFault("/never.txt", {.kind = Fault::Kind::Stall, .after = -1});
    Outcome o;
    auto routine = SimpleDownloader::DownloadFile(Url("/never.txt"), false, Finished(o), nullptr);
    auto& host = Vesk::Plugins::Base::BaseCoroutineHelper::Instance();
    host.StartCoroutine(routine);
    ASSERT_TRUE(RunFramesUntil([&] { return server.RequestCount("/never.txt") == 1; }));
    host.StopCoroutine(routine);
    for (int i = 0; i < 10; ++i) Tessel::FrameLoop::Instance().RunFrame();
    EXPECT_EQ(o.calls, 0);
}

TEST_F(Downloads, FireAndForgetRequestsReachTheServer) {
    scratch.Write("srv/ping.txt", "pong");
    BaseHttpRequest::Get(Url("/ping.txt"));
    Tessel::WebForm form;
    form.AddField("a", "1 2");
    form.AddField("b", "ü");
    BaseHttpRequest::Post(Url("/api/apm/k"), form);
    ASSERT_TRUE(RunFramesUntil([&] { return server.RequestCount("/ping.txt") == 1 && server.Reports().size() == 1; }));
    const auto report = server.Reports().front();
    EXPECT_EQ(report.path, "/api/apm/k");
    EXPECT_EQ(report.fields, (std::vector<std::pair<std::string, std::string>>{{"a", "1 2"}, {"b", "ü"}}));
    EXPECT_TRUE(TakeLines().empty());
}
