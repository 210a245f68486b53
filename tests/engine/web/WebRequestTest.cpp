/*
 * Sends web requests to small servers on loopback and to local files, and checks how they end:
 * result kind, status code, error text, headers, body and progress. Requests advance only while
 * frames run, so a test sends one and then pumps the frame loop, mostly through Finished, before
 * it looks at the outcome. Files go into the fixture's scratch tree, and faults set on the server
 * by path make it misbehave there. CannedServer replaces that server where the exact bytes of the
 * reply matter. The last two tests cover URI escaping and status names and need neither server nor
 * frames.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/scene/Clock.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/web/HttpStatus.h"
#include "engine/web/Uri.h"
#include "engine/web/WebFixture.h"
#include "engine/web/WebRequest.h"

using namespace Tessel;
using Vesk::Serve::Fault;
using VeskTest::Pattern;
using VeskTest::WebTest;

namespace {

/// Answers one connection on loopback with a fixed reply, byte for byte, then closes it: for what a
/// regular server would not send (headers in a chosen order, duplicates).
class CannedServer {
public:
    // Binding to port 0 lets the system pick a free port, so parallel runs don't collide. The
    // socket already listens when the constructor returns; a client that connects before the
    // thread reaches accept waits in the queue.
    explicit CannedServer(std::string reply) : _reply(std::move(reply)) {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(_socket, reinterpret_cast<sockaddr*>(&address), length);
        listen(_socket, 1);
        // The port is known only after bind, so it is read back here for Url.
        getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            int client = accept(_socket, nullptr, nullptr);
            // accept fails when the destructor shuts the socket down before a client came; the
            // thread then ends without a reply.
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            // Reads up to the blank line that ends the request head, which may arrive in several
            // pieces. Closing a socket with unread input can reset the connection and cost the
            // client the reply.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            // MSG_NOSIGNAL turns a client that has already gone into a failed send; otherwise
            // SIGPIPE would end the whole test program.
            send(client, _reply.data(), _reply.size(), MSG_NOSIGNAL);
            close(client);
        });
    }
    ~CannedServer() {
        // The order matters: shutdown wakes a thread still blocked in accept, join waits until it
        // no longer uses _socket and _reply, and only then is the descriptor closed.
        shutdown(_socket, SHUT_RDWR);
        _thread.join();
        close(_socket);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

private:
    std::string _reply;
    int _socket = -1, _port = 0;
    std::thread _thread;
};

// Sends a request that has not been sent yet and runs frames until it ends, for at most the 10
// seconds RunFramesUntil allows by default. It hands the same request back so that checks can be
// chained onto the call. It uses EXPECT because ASSERT macros need a function returning void;
// after a time-out the caller's checks still run.
std::shared_ptr<WebRequest> Finished(std::shared_ptr<WebRequest> request) {
    auto operation = request->SendWebRequest();
    EXPECT_TRUE(WebTest::RunFramesUntil([&] { return operation->isDone(); })) << request->url();
    return request;
}

}  // namespace

TEST_F(WebTest, GetsABodyIntoMemoryWithStatusAndLength) {
    scratch.Write("files/a.txt", "hello there");
    auto request = Finished(WebRequest::Get(Url("/files/a.txt")));
    EXPECT_EQ(request->result(), WebResult::Success);
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->downloadHandler()->text(), "hello there");
    EXPECT_TRUE(request->downloadHandler()->isDone());
    // The odd casing shows that header lookup ignores case; 11 is the length of "hello there".
    EXPECT_EQ(request->GetResponseHeader("CONTENT-length"), "11");
    EXPECT_EQ(request->downloadProgress(), 1.0f);
    EXPECT_EQ(request->downloadedBytes(), 11u);
}

// The list keeps both Zeta headers in their places, and the blanks around "two" are trimmed.
// Lookup by name returns the first match, so "zeta" gives "1" and not "3", and an absent name
// gives nullopt rather than an empty string.
TEST_F(WebTest, ResponseHeadersKeepTheServersOrderAndDuplicates) {
    CannedServer canned(
        "HTTP/1.1 200 OK\r\nZeta: 1\r\nAlpha:  two \r\nZeta: 3\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi");
    auto request = Finished(WebRequest::Get(canned.Url()));
    ASSERT_EQ(request->result(), WebResult::Success) << request->error().value_or("");
    const std::vector<WebRequest::Header> expected{
        {"Zeta", "1"}, {"Alpha", "two"}, {"Zeta", "3"}, {"Content-Length", "2"}, {"Connection", "close"}};
    EXPECT_EQ(request->responseHeaders(), expected);
    EXPECT_EQ(request->GetResponseHeader("zeta"), "1");
    EXPECT_EQ(request->GetResponseHeader("Missing"), std::nullopt);
}

TEST_F(WebTest, EachServerFaultEndsTheRequestWithItsKindOfError) {
    const std::string body = Pattern(50000);
    scratch.Write("f.bin", body);
    // The expected code tells how far the answer got. Faults after 1000 of the 50000 bytes strike
    // once the status line is in, so the code stays 200 although the result is an error; with -1
    // nothing was answered and the code is 0.
    const struct {
        const char* name;
        Fault fault;
        WebResult result;
        std::int64_t code;
    } cases[] = {
        {"status", {.kind = Fault::Kind::Status, .status = 404}, WebResult::ProtocolError, 404},
        {"cut body", {.kind = Fault::Kind::Cut, .after = 1000}, WebResult::ConnectionError, 200},
        {"reset mid-body", {.kind = Fault::Kind::Reset, .after = 1000}, WebResult::ConnectionError, 200},
        {"reset before answer", {.kind = Fault::Kind::Reset, .after = -1}, WebResult::ConnectionError, 0},
        {"stall past the time-out", {.kind = Fault::Kind::Stall, .after = -1}, WebResult::ConnectionError, 0},
    };
    for (const auto& c : cases) {
        server.SetFault("/f.bin", c.fault);
        auto request = WebRequest::Get(Url("/f.bin"));
        // The stalled case ends only by this time-out, which has to strike before Finished gives
        // up waiting.
        request->set_timeout(1);
        Finished(request);
        EXPECT_EQ(request->result(), c.result) << c.name;
        EXPECT_EQ(request->responseCode(), c.code) << c.name;
        EXPECT_TRUE(request->error() && !request->error()->empty()) << c.name;
    }
    server.SetFault("/f.bin", {.kind = Fault::Kind::Status, .status = 503});
    // For a protocol error the error text is the status line itself.
    EXPECT_EQ(Finished(WebRequest::Get(Url("/f.bin")))->error(), "HTTP/1.1 503 Service Unavailable");

    // Damaged content is no transport error: the request succeeds with the full length, and
    // finding the damage is left to whoever reads the body.
    server.SetFault("/f.bin", {.kind = Fault::Kind::WrongBytes});
    auto wrong = Finished(WebRequest::Get(Url("/f.bin")));
    EXPECT_EQ(wrong->result(), WebResult::Success);
    ASSERT_EQ(wrong->downloadHandler()->data().size(), body.size());
    // The server sends the complement of this byte. Pattern gives 7 * 131 = 917, whose low byte is
    // 0x95, so 0x6A arrives and its complement is 0x95 again. The size is asserted first so that
    // index 7 exists.
    EXPECT_EQ(static_cast<char>(~wrong->downloadHandler()->data()[7]), body[7]);
}

TEST_F(WebTest, ProgressWithoutALengthGrowsButStaysBelowOneUntilDone) {
    scratch.Write("slow.bin", Pattern(20000));
    const struct {
        const char* name;
        bool chunked;
    } cases[] = {{"declared length", false}, {"no length", true}};
    for (const auto& c : cases) {
        // 20000 bytes in pieces of 2000 with 20 ms between them spread the transfer over many
        // frames, so values between start and end can be seen.
        server.SetFault("/slow.bin", {.chunked = c.chunked, .piece = 2000, .pieceGapMs = 20});
        auto request = WebRequest::Get(Url("/slow.bin"));
        auto operation = request->SendWebRequest();
        float last = 0;
        bool rose = false;
        // The predicate runs before each frame and so samples the progress as the transfer goes
        // on. It tests isDone first because a finished request reports exactly 1, which would fail
        // the check for less than 1.
        ASSERT_TRUE(RunFramesUntil([&] {
            if (request->isDone()) return true;
            float p = request->downloadProgress();
            EXPECT_LT(p, 1.0f) << c.name;
            EXPECT_GE(p, last) << c.name;
            // Without this, a progress stuck at 0 until the end would pass both checks above.
            rose = rose || p > 0;
            last = p;
            return false;
        }));
        EXPECT_TRUE(rose) << c.name;
        EXPECT_EQ(request->result(), WebResult::Success) << c.name;
        EXPECT_EQ(request->downloadHandler()->data().size(), 20000u) << c.name;
        EXPECT_EQ(operation->progress(), 1.0f);
    }
}

TEST_F(WebTest, AbortEndsATransferAndWakesItsRoutine) {
    scratch.Write("slow.bin", Pattern(40000));
    // 40 pieces 50 ms apart take about two seconds, which leaves ample time to abort in
    // mid-transfer.
    server.SetFault("/slow.bin", {.piece = 1000, .pieceGapMs = 50});
    auto request = WebRequest::Get(Url("/slow.bin"));
    auto file = std::make_shared<DownloadHandlerFile>(scratch / "out.bin");
    file->set_removeFileOnAbort(true);
    request->set_downloadHandler(file);

    // An empty component, needed only because a routine has to be started on one.
    struct Waiter : Component {};
    auto* waiter = SceneObject::Create("waiter")->AddComponent<Waiter>();
    bool resumed = false;
    // The operation and the flag are parameters, not captures: a coroutine copies its parameters
    // into its own frame, so the shared pointer keeps the operation alive while the routine is
    // suspended.
    auto wait = [](std::shared_ptr<WebRequestOperation> operation, bool* flag) -> Routine {
        co_await *operation;
        *flag = true;
    };
    auto routine = wait(request->SendWebRequest(), &resumed);
    waiter->StartRoutine(routine);

    // Waits for the first bytes, so that the abort meets a running transfer and not one still
    // connecting.
    ASSERT_TRUE(RunFramesUntil([&] { return request->downloadedBytes() > 0; }));
    request->Abort();
    // Abort takes effect within the call: state, result and error are set before another frame
    // runs. The waiting routine is only required to have resumed after the next frame.
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->result(), WebResult::ConnectionError);
    EXPECT_EQ(request->error(), "Request aborted");
    FrameLoop::Instance().RunFrame();
    EXPECT_TRUE(resumed);
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.bin"));
    request->Abort();  // twice is harmless
}

// The completion callback changes the set of running requests while the frame loop is reporting
// one of them: it aborts one, drops the test's pointer to it and sends a new one. A loop that held
// on to iterators or bare pointers across the callback would break here.
TEST_F(WebTest, ACompletionMayAbortSendAndDropOtherRequests) {
    scratch.Write("a.txt", "a");
    scratch.Write("b.txt", "b");
    // The stall keeps the second request from finishing by itself before the callback aborts it.
    server.SetFault("/b.txt", {.kind = Fault::Kind::Stall, .after = -1});
    auto first = WebRequest::Get(Url("/a.txt"));
    auto second = WebRequest::Get(Url("/b.txt"));
    std::shared_ptr<WebRequest> third;
    auto firstDone = first->SendWebRequest();
    auto secondDone = second->SendWebRequest();
    firstDone->OnCompleted(Delegate<void(AsyncOperation&)>::FromLambda([&](AsyncOperation&) {
        second->Abort();
        second.reset();
        third = WebRequest::Get(Url("/a.txt"));
        third->SendWebRequest();
    }));
    // third stays null until the first request completes, hence the test of the pointer before
    // isDone.
    ASSERT_TRUE(RunFramesUntil([&] { return secondDone->isDone() && third && third->isDone(); }));
    EXPECT_EQ(first->result(), WebResult::Success);
    EXPECT_EQ(third->result(), WebResult::Success);
    EXPECT_EQ(third->downloadHandler()->text(), "a");
    // The test's own pointer was reset in the callback, so this reaches the request through the
    // operation, which must still give access to it.
    EXPECT_EQ(secondDone->webRequest()->error(), "Request aborted");
}

TEST_F(WebTest, RedirectsFollowOnlyToHttp) {
    scratch.Write("target.txt", "arrived");
    scratch.Write("secret.txt", "local");
    server.SetFault("/to-http", {.kind = Fault::Kind::Redirect, .location = Url("/target.txt")});
    server.SetFault("/to-file", {.kind = Fault::Kind::Redirect, .location = "file://" + (scratch / "secret.txt")});

    auto followed = Finished(WebRequest::Get(Url("/to-http")));
    EXPECT_EQ(followed->result(), WebResult::Success);
    EXPECT_EQ(followed->downloadHandler()->text(), "arrived");

    auto refused = Finished(WebRequest::Get(Url("/to-file")));
    EXPECT_EQ(refused->result(), WebResult::ConnectionError);
    // The empty text shows that the local file was not read, and the count of 1 below shows that
    // the request did reach the server and was turned down at the redirect.
    EXPECT_EQ(refused->downloadHandler()->text(), "");
    EXPECT_EQ(server.RequestCount("/to-file"), 1);

    auto notFollowed = WebRequest::Get(Url("/to-http"));
    // With a limit of 0 the redirect itself is the answer: the caller sees 302 and can read the
    // target from Location.
    notFollowed->set_redirectLimit(0);
    Finished(notFollowed);
    EXPECT_EQ(notFollowed->responseCode(), 302);
    EXPECT_EQ(notFollowed->GetResponseHeader("Location"), Url("/target.txt"));
}

TEST_F(WebTest, LocalPathsAndFileUrlsEndInTheNextFrame) {
    Clock::Instance().SetFixedStep(true);
    scratch.Write("dir with space/r.txt", "local bytes");
    const std::string path = scratch / "dir with space/r.txt";
    // One file named four ways, then a missing one. A plain path is taken as it is, spaces
    // included; a file URL may be escaped, may name localhost, or may hold a relative path with
    // its spaces unescaped.
    const struct {
        std::string url;
        WebResult result;
    } cases[] = {
        {path, WebResult::Success},
        {"file://" + EscapeUri(path), WebResult::Success},
        {"file://localhost" + EscapeUri(path), WebResult::Success},
        {"file://" + std::filesystem::relative(path).string(), WebResult::Success},
        {scratch / "missing.txt", WebResult::ConnectionError},
    };
    for (const auto& c : cases) {
        auto request = WebRequest::Get(c.url);
        auto operation = request->SendWebRequest();
        // Even a local read never ends inside SendWebRequest, so a caller can still attach a
        // completion afterwards. One frame then suffices, for the missing file too.
        EXPECT_FALSE(operation->isDone()) << c.url;
        FrameLoop::Instance().RunFrame();
        EXPECT_TRUE(operation->isDone()) << c.url;
        EXPECT_EQ(request->result(), c.result) << c.url << ": " << request->error().value_or("");
        if (c.result == WebResult::Success) {
            EXPECT_EQ(request->downloadHandler()->text(), "local bytes");
        }
    }
    // Other schemes are not read at all.
    EXPECT_EQ(Finished(WebRequest::Get("ftp://127.0.0.1/x"))->result(), WebResult::ConnectionError);
}

TEST_F(WebTest, FormPostsArriveInOrderAndEscaped) {
    WebForm form;
    form.AddField("server_id", 0);
    // Unescaped, the "&" would split this value into two fields and the "=" would shift the name.
    // The Chinese characters check that UTF-8 bytes survive the trip.
    form.AddField("code_msg", "url=a&b c 目标");
    // The same name again with an empty value: neither may be merged or dropped.
    form.AddField("code_msg", "");
    auto request = Finished(WebRequest::Post(Url("/api/apm/0123456789abcdef0"), form));
    EXPECT_EQ(request->result(), WebResult::Success);
    EXPECT_EQ(request->method(), "POST");
    auto reports = server.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].path, "/api/apm/0123456789abcdef0");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"server_id", "0"}, {"code_msg", "url=a&b c 目标"}, {"code_msg", ""}};
    EXPECT_EQ(reports[0].fields, expected);
}

TEST_F(WebTest, BodiesGoIntoFilesAndHandlersMayFailThem) {
    const std::string body = Pattern(100000);
    scratch.Write("big.bin", body);
    auto request = WebRequest::Get(Url("/big.bin"));
    request->set_downloadHandler(std::make_shared<DownloadHandlerFile>(scratch / "copy.bin"));
    Finished(request);
    EXPECT_EQ(request->result(), WebResult::Success);
    EXPECT_EQ(scratch.Read("copy.bin"), body);

    // An exception thrown in Finish does not escape through the frame loop. It becomes a
    // DataProcessingError, with the exception's message as the error text, though the transfer
    // itself went well.
    struct Refusing : DownloadHandlerBuffer {
        void Finish() override { throw DataError("not a bundle"); }
    };
    auto refused = WebRequest::Get(Url("/big.bin"));
    refused->set_downloadHandler(std::make_shared<Refusing>());
    Finished(refused);
    EXPECT_EQ(refused->result(), WebResult::DataProcessingError);
    EXPECT_EQ(refused->error(), "not a bundle");

    EXPECT_THROW(WebRequest::GetBundle(Url("/big.bin")), ArgumentError);  // no layer decodes bundles here
    // A request can be sent once; a second send throws even after the first has ended.
    EXPECT_THROW(refused->SendWebRequest(), Error);
}

TEST_F(WebTest, RegisteredKindsDecodeAndMayAnswerFromTheirCache) {
    struct Counting : DownloadHandlerBuffer {
        explicit Counting(std::int64_t v) : version(v) {}
        // Returning true means the body has already been handed over through Receive and the
        // server is not asked; false lets the request go out as usual. Version 7 plays the cached
        // one.
        bool AnswerLocally(const std::string&) override {
            if (version != 7) return false;
            Receive(AsBytes("cached"));
            return true;
        }
        std::int64_t version;
    };
    // The second argument of GetBundle reaches the factory as p.version, which is how the handler
    // tells 3 from 7.
    DownloadHandler::RegisterKind(
        "bundle", [](const DownloadHandler::Params& p) { return std::make_shared<Counting>(p.version); });
    scratch.Write("b.ab", "fetched");
    auto fetched = Finished(WebRequest::GetBundle(Url("/b.ab"), 3));
    EXPECT_EQ(fetched->downloadHandler()->text(), "fetched");
    auto cached = Finished(WebRequest::GetBundle(Url("/b.ab"), 7));
    EXPECT_EQ(cached->result(), WebResult::Success);
    EXPECT_EQ(cached->downloadHandler()->text(), "cached");
    // Two requests but one hit: only version 3 went to the server.
    EXPECT_EQ(server.RequestCount("/b.ab"), 1);
}

TEST_F(WebTest, TheStandInServesHeadsAndNothingOutsideItsTree) {
    scratch.Write("heads/7.png", "face");
    scratch.Write("tree/inside.txt", "in");
    // The two directories are siblings, so ".." from either one leads to a file that exists. The
    // 404s for the "%2e%2e" paths therefore come from the refusal to leave a root, not from a
    // missing file.
    Vesk::Serve::StandInServer inner({.root = scratch / "tree", .heads = scratch / "heads"});
    inner.Start();
    const struct {
        std::string path;
        std::int64_t code;
    } cases[] = {
        {"/inside.txt", 200},
        {"/heads/7.png", 200},
        {"/%2e%2e/heads/7.png", 404},
        {"/heads/%2e%2e/tree/inside.txt", 404},
        {"/missing", 404},
        {"/", 404},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Finished(WebRequest::Get(inner.Url(c.path)))->responseCode(), c.code) << c.path;
}

TEST(Uri, EscapesWhatMayNotStandInAUri) {
    // EscapeUri leaves the characters that structure a URI alone, while EscapeFormComponent
    // escapes them too and writes a space as "+". In the last case EscapeUri keeps "%25" but turns
    // the lone "%" at the end into "%25"; the form version escapes both, which gives "%2525" for
    // the first.
    const struct {
        const char *in, *uri, *form;
    } cases[] = {
        {"http://h/a b?x=1&y=2", "http://h/a%20b?x=1&y=2", "http%3A%2F%2Fh%2Fa+b%3Fx%3D1%26y%3D2"},
        {"p/目.txt", "p/%E7%9B%AE.txt", "p%2F%E7%9B%AE.txt"},
        {"50%25 and 50%", "50%25%20and%2050%25", "50%2525+and+50%25"},  // an existing escape stays
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeUri(c.in), c.uri) << c.in;
        EXPECT_EQ(EscapeFormComponent(c.in), c.form) << c.in;
    }
    // "%zz" is not hexadecimal and "%4" is cut short, so both stay as they are instead of failing.
    EXPECT_EQ(UnescapeUri("a%20b%zz%4"), "a b%zz%4");
    // The "#" belongs to the file name here and does not start a fragment.
    EXPECT_EQ(LocalPathOf("file:///a/b%20c #1.txt"), "/a/b c #1.txt");
    EXPECT_EQ(LocalPathOf("relative/x.ab"), "relative/x.ab");
    EXPECT_EQ(LocalPathOf("file://data/res/x.ab"), "data/res/x.ab");
    EXPECT_EQ(LocalPathOf("https://h/a"), std::nullopt);
}

TEST(HttpStatus, NamesAreOneWordPerReason) {
    // 299 has no name, so the number itself is returned as text.
    const std::pair<std::int64_t, const char*> cases[] = {
        {200, "OK"}, {404, "NotFound"}, {503, "ServiceUnavailable"}, {414, "RequestUriTooLong"}, {299, "299"}};
    for (const auto& [status, name] : cases) EXPECT_EQ(HttpStatusName(status), name);
}
