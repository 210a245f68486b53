/*
 * Exercises HttpStream against the fixture's server: opening, reading to the end, posting, pausing
 * and failing. Constructing a stream already waits for the status and headers, so some failures
 * are raised there and others only by a later Read. ReadAll drains a stream into a string and
 * ErrorOf turns a raised Error into text, which lets the tests compare whole bodies and messages.
 */
#include <map>
#include <thread>

#include "engine/foundation/Error.h"
#include "engine/web/HttpStream.h"
#include "engine/web/WebFixture.h"

using namespace Tessel;
using Vesk::Serve::Fault;
using VeskTest::Pattern;
using VeskTest::WebTest;

namespace {

/// The whole body, read in chunks of `chunk` bytes as a download worker reads it.
std::string ReadAll(HttpStream& stream, std::size_t chunk = 8192) {
    std::string body;
    // A read may fill only part of this buffer, so just the n bytes it returned are appended; a
    // read of 0 ends the loop.
    std::vector<std::uint8_t> buffer(chunk);
    while (std::size_t n = stream.Read(buffer)) body.append(reinterpret_cast<const char*>(buffer.data()), n);
    return body;
}

/// The message of the error that `body` raises, or "no error".
template <class F>
std::string ErrorOf(F body) {
    // Only Error is caught; an exception of another type passes through to the test. The text is
    // copied into the returned string before the exception is destroyed.
    try {
        body();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST_F(WebTest, StreamsOnSeveralThreadsAtOnce) {
    const std::string body = Pattern(300000);
    scratch.Write("a.bin", body);
    // Starts 1000 bytes into the pattern, so the two bodies differ and bytes that crossed between
    // the streams would show.
    scratch.Write("b.bin", body.substr(1000));
    server.SetFault("/b.bin", {.chunked = true, .piece = 3000});
    // Each worker writes only its own slot, and the slots are read after both joins, so no lock is
    // needed.
    std::string got[2], status[2];
    std::thread workers[2];
    const char* paths[] = {"/a.bin", "/b.bin"};
    for (int i = 0; i < 2; ++i)
        workers[i] = std::thread([&, i] {
            // `i` is captured by value because the loop changes it while the thread may still be
            // starting.
            HttpStream stream(Url(paths[i]));
            status[i] = std::to_string(stream.status()) + " " + stream.reason();
            got[i] = ReadAll(stream, 8192);
        });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(status[0], "200 OK");
    EXPECT_EQ(got[0], body);
    EXPECT_EQ(got[1], body.substr(1000));
}

TEST_F(WebTest, StreamReportsHeadersAndLength) {
    scratch.Write("a.txt", "twelve bytes");
    HttpStream stream(Url("/a.txt"));
    EXPECT_EQ(stream.contentLength(), 12);
    bool found = false;
    for (const auto& [name, value] : stream.headers()) found = found || (name == "Content-Length" && value == "12");
    EXPECT_TRUE(found);
    // With a chunk of 5, the 12 bytes need at least three reads, such as 5, 5 and 2.
    EXPECT_EQ(ReadAll(stream, 5), "twelve bytes");
    EXPECT_EQ(ReadAll(stream), "");  // the end stays the end
    stream.Close();
}

TEST_F(WebTest, StreamPostsABodyWithHeadersOfItsOwn) {
    server.AnswerPosts("/ctl", "<done/>");
    const std::string body = Pattern(5000);  // long enough that a client might wait to be invited
    HttpStream stream(Url("/ctl"), {.requestTimeoutMs = 2000,
                                    .method = "POST",
                                    .requestHeaders = {{"SOAPACTION", "\"x#y\""}, {"Content-Type", "text/xml"}},
                                    .body = body});
    EXPECT_EQ(ReadAll(stream), "<done/>");
    const auto posts = server.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, body);
    // A missing header reads as an empty string through operator[], so the comparison fails
    // instead of throwing.
    std::map<std::string, std::string> headers(posts[0].headers.begin(), posts[0].headers.end());
    EXPECT_EQ(headers["SOAPACTION"], "\"x#y\"");
    EXPECT_EQ(headers["Content-Type"], "text/xml");  // in place of the client's own
    // A client that sends Expect may hold its body back until the server replies 100 Continue.
    // count looks the name up without inserting it.
    EXPECT_EQ(headers.count("Expect"), 0u);
}

TEST_F(WebTest, AReaderThatPausesLongerThanTheReadTimeOutGoesOn) {
    const std::string body = Pattern(16 << 20);  // more than the sockets hold while the reader waits
    scratch.Write("p.bin", body);
    // The pause below lasts 600 ms, three times this read time-out, so the test passes only if
    // time the reader spends away is not counted as silence from the server.
    HttpStream stream(Url("/p.bin"), {.requestTimeoutMs = 2000, .readTimeoutMs = 200});
    std::vector<std::uint8_t> buffer(8192);
    std::string got;
    got.append(reinterpret_cast<const char*>(buffer.data()), stream.Read(buffer));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));  // a paused download, as its owner asked
    got += ReadAll(stream);
    EXPECT_EQ(got, body);
}

TEST_F(WebTest, StreamFailuresRaiseWithTheUrl) {
    scratch.Write("f.bin", Pattern(40000));
    // The stall case expects "400 ms" in its message, so that text and readTimeoutMs must change
    // together.
    const HttpStream::Options quick{.requestTimeoutMs = 400, .readTimeoutMs = 400};
    // `whileReading` says where the failure must appear: false means the constructor raises, true
    // means the stream opens and reading it raises. Faults set to act after 20000 bytes strike
    // halfway through the 40000-byte body.
    const struct {
        const char* name;
        Fault fault;
        const char* message;
        bool whileReading;
    } cases[] = {
        {"status", {.kind = Fault::Kind::Status, .status = 404}, "answered 404 Not Found", false},
        {"no answer", {.kind = Fault::Kind::Stall, .after = -1}, "timed out", false},
        {"stall part-way", {.kind = Fault::Kind::Stall, .after = 20000}, "no bytes came for 400 ms", true},
        {"cut body", {.kind = Fault::Kind::Cut, .after = 20000}, "could not be read", true},
        {"reset", {.kind = Fault::Kind::Reset, .after = 20000}, "could not be read", true},
        {"redirect to a file",
         {.kind = Fault::Kind::Redirect, .location = "file:///etc/hostname"},
         "not supported",
         false},
    };
    for (const auto& c : cases) {
        server.SetFault("/f.bin", c.fault);
        std::string read;
        std::string error = ErrorOf([&] {
            HttpStream stream(Url("/f.bin"), quick);
            // Reached only if the constructor returned; otherwise `read` stays empty, which tells
            // the two places of failure apart.
            read = "opened";
            ReadAll(stream);
        });
        // A stream that never fails is caught here too, since "no error" contains none of the
        // expected messages.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(Url("/f.bin")), std::string::npos) << c.name;
        EXPECT_EQ(read == "opened", c.whileReading) << c.name;
    }
    // A file URL must also be refused when given directly, not just when a redirect leads to it.
    EXPECT_NE(ErrorOf([] { HttpStream stream("file:///etc/hostname"); }), "no error");
    // Stopping comes last because every case above needs the server to answer.
    server.Stop();
    EXPECT_NE(ErrorOf([&] { HttpStream stream(Url("/f.bin"), quick); }), "no error");  // refused
}
