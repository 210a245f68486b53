#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "Loopback.h"
#include "net/SNTCPClient.h"
#include "net/server/GameServerCodec.h"
#include "support/RefusingPort.h"

using namespace Vesk::VeskEngine::Base;
using namespace NetTest;
using Tessel::Bytes;

namespace {

/// Polls the client as a game would until a state change arrives.
int NextState(SNTCPClient& client, int timeoutMs = 5000) {
    int state = SNTCPClient::NOCHANGE_STATE;
    WaitFor([&] { return (state = client.CheckRecentState()) != SNTCPClient::NOCHANGE_STATE; }, timeoutMs);
    return state;
}

struct Message {
    std::optional<Bytes> body;
    int section = -1, method = -1;
};

bool NextMessage(SNTCPClient& client, Message& m, int timeoutMs = 5000) {
    return WaitFor(
        [&] {
            std::uint8_t s = 0, me = 0;
            auto body = client.Receive(s, me);
            if (!body && s == 0 && me == 0) return false;
            m = {body, s, me};
            return true;
        },
        timeoutMs);
}

/// A connected client and the server's end of its connection, past the opening bytes.
struct Connected {
    Connected() {
        client.Connect("127.0.0.1", listener.port());
        peer = listener.Accept();
        EXPECT_GE(peer, 0);
        EXPECT_EQ(NextState(client), SNTCPClient::CHANGE_CONNECT_STATE);
        EXPECT_EQ(ReadExactly(peer, 2), (Bytes{0x01, 0x02}));
    }
    ~Connected() {
        if (peer >= 0) close(peer);
    }
    ConsoleLines lines;
    LoopbackListener listener;
    SNTCPClient client;
    int peer = -1;
};

}  // namespace

TEST(SNTCPClient, OpensWithTheTwoBytesThenSendsNumberedFrames) {
    ConsoleLines lines;
    LoopbackListener listener;
    SNTCPClient client;
    EXPECT_EQ(client.CheckRecentState(), SNTCPClient::NOCHANGE_STATE);
    client.Connect("127.0.0.1", listener.port());
    // A literal address needs no lookup: the attempt is under way when Connect returns.
    EXPECT_TRUE(client.protocol().isTryingToConnect() || client.protocol().isConnected());
    client.Send(Tessel::AsBytes("early"), 1, 1);  // dropped: not connected yet
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(NextState(client), SNTCPClient::CHANGE_CONNECT_STATE);
    EXPECT_EQ(client.protocol().address(), "127.0.0.1:" + std::to_string(listener.port()));
    client.Send(Tessel::AsBytes("abc"), 5, 7);
    client.Send({}, 5, 0xff);
    // Worked out by hand: seq 100 with the body scrambled from T[100] (see the codec tests).
    EXPECT_EQ(ReadExactly(peer, 2 + 9 + 6), (Bytes{0x01, 0x02, 0x00, 0x07, 0x00, 0x64, 0x05, 0x07, 0xf4, 0x5e, 0x80,
                                                   0x00, 0x04, 0x00, 0x65, 0x05, 0xff}));
    EXPECT_TRUE(lines.Has("---SNTcpProtocol OnConnect---"));
    close(peer);
}

TEST(SNTCPClient, ReceivesFramesHoweverTheStreamIsCut) {
    Connected c;
    GameServerCodec server;
    Bytes stream;
    std::vector<Bytes> bodies;
    for (int i = 0; i < 5; ++i) {
        bodies.push_back(Bytes(static_cast<std::size_t>(i * 7 + 1), static_cast<std::uint8_t>('a' + i)));
        Bytes f = server.EncodeFrame(static_cast<std::uint8_t>(i), 9, bodies.back(), i == 3);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // All in one write, then cut at every offset into two writes.
    for (std::size_t cut = 0; cut < stream.size(); ++cut) {
        WriteAll(c.peer, Tessel::ByteSpan(stream).subspan(0, cut));
        std::this_thread::sleep_for(std::chrono::milliseconds(cut % 2));
        WriteAll(c.peer, Tessel::ByteSpan(stream).subspan(cut));
        for (int i = 0; i < 5; ++i) {
            Message m;
            ASSERT_TRUE(NextMessage(c.client, m)) << cut << " " << i;
            EXPECT_EQ(m.section, i);
            EXPECT_EQ(m.method, 9);
            EXPECT_EQ(m.body, bodies[static_cast<std::size_t>(i)]) << cut;
        }
    }
    // An empty frame is one Receive of (none, 0, 0).
    Bytes two{0x00, 0x00};
    Bytes x = server.EncodeFrame(1, 2, Tessel::AsBytes("x"));
    two.insert(two.end(), x.begin(), x.end());
    WriteAll(c.peer, two);
    ASSERT_TRUE(WaitFor([&] { return c.client.protocol().pendingPackets() == 2; }));
    std::uint8_t s = 7, m = 7;
    EXPECT_EQ(c.client.Receive(s, m), std::nullopt);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(c.client.Receive(s, m), Tessel::ToBytes("x"));
    EXPECT_EQ(c.client.Receive(s, m), std::nullopt);
    EXPECT_EQ(c.client.protocol().pendingPackets(), 0u);
}

TEST(SNTCPClient, SequenceNumbersGoOnAcrossReconnections) {
    Connected c;
    c.client.Send({}, 1, 1);
    EXPECT_EQ(ReadExactly(c.peer, 6), (Bytes{0x00, 0x04, 0x00, 0x64, 0x01, 0x01}));
    c.client.Close();
    EXPECT_EQ(c.client.CheckRecentState(), SNTCPClient::CHANGE_CLOSE_STATE);
    c.client.Send({}, 1, 1);  // dropped while closed
    c.client.RetryConnect();
    const int again = c.listener.Accept();
    ASSERT_GE(again, 0);
    EXPECT_EQ(NextState(c.client), SNTCPClient::CHANGE_CONNECT_STATE);
    c.client.Send({}, 1, 1);
    EXPECT_EQ(ReadExactly(again, 8), (Bytes{0x01, 0x02, 0x00, 0x04, 0x00, 0x65, 0x01, 0x01}));
    close(again);
}

TEST(SNTCPClient, ReportsTheWaysAConnectionEnds) {
    {
        ConsoleLines lines;
        SNTCPClient client;
        client.Close();  // nothing open: still reported, once
        EXPECT_EQ(client.CheckRecentState(), SNTCPClient::CHANGE_CLOSE_STATE);
        EXPECT_EQ(client.CheckRecentState(), SNTCPClient::NOCHANGE_STATE);

        const VeskTest::RefusingPort refusing;
        client.Connect("127.0.0.1", refusing.port());
        EXPECT_EQ(NextState(client), SNTCPClient::CHANGE_CLOSE_STATE);
        EXPECT_TRUE(lines.HasWarning("RespondWithError ex:Connection refused")) << lines.Text();

        // Every address of "localhost" is a loopback one, and those are not used for names.
        client.Connect("localhost", 1);
        EXPECT_EQ(NextState(client), SNTCPClient::CHANGE_CLOSE_STATE);
        EXPECT_TRUE(lines.HasWarning("RespondWithError ex:Unable to resolve the specified address")) << lines.Text();
    }
    const struct {
        const char* how;
        const char* line;
    } endings[] = {{"close", ") Receive 0, Close"}, {"reset", ") ex:Connection reset by peer"}};
    for (const auto& e : endings) {
        Connected c;
        if (std::string(e.how) == "close")
            close(c.peer);
        else
            CloseWithReset(c.peer);
        c.peer = -1;
        EXPECT_EQ(NextState(c.client), SNTCPClient::CHANGE_CLOSE_STATE) << e.how;
        const std::string id = "[SN](" + std::to_string(c.client.protocol().instanceID());
        EXPECT_TRUE(c.lines.HasWarning(id + e.line)) << c.lines.Text();
        EXPECT_FALSE(c.client.protocol().isConnected());
    }
}

TEST(SNTCPClient, MessagesReceivedBeforeACloseCanStillBeTaken) {
    Connected c;
    WriteAll(c.peer, GameServerCodec().EncodeFrame(3, 3, Tessel::AsBytes("last")));
    ASSERT_TRUE(WaitFor([&] { return c.client.protocol().pendingSends() == 0; }));
    close(c.peer);
    c.peer = -1;
    EXPECT_EQ(NextState(c.client), SNTCPClient::CHANGE_CLOSE_STATE);
    Message m;
    ASSERT_TRUE(NextMessage(c.client, m));
    EXPECT_EQ(m.body, Tessel::ToBytes("last"));
}

TEST(SNTCPClient, CloseIsPromptWhenThePeerStopsReading) {
    Connected c;
    int small = 4096;
    setsockopt(c.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const Bytes body(60000, 0x33);
    for (int i = 0; i < 400; ++i) c.client.Send(body, 1, 1);  // 24 MB that nobody reads
    EXPECT_TRUE(WaitFor([&] { return c.client.protocol().pendingSends() < 400; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(c.client.protocol().pendingSends(), 0u);  // the socket is full
    const auto start = std::chrono::steady_clock::now();
    c.client.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(c.client.CheckRecentState(), SNTCPClient::CHANGE_CLOSE_STATE);
    // The peer hangs up on a socket we already closed: no signal reaches this process.
    close(c.peer);
    c.peer = -1;
}

TEST(SNTCPClient, ErrorsNotPolledBeforeACloseAreNeverLogged) {
    Connected c;
    close(c.peer);
    c.peer = -1;
    // Only once the network thread has queued its text does the close show that it is dropped.
    ASSERT_TRUE(WaitFor([&] { return c.client.protocol().pendingErrors() > 0; }));
    c.client.Close();
    EXPECT_EQ(c.client.CheckRecentState(), SNTCPClient::CHANGE_CLOSE_STATE);
    EXPECT_FALSE(c.lines.Has("Receive 0, Close"));
}

TEST(SNTCPClient, AnAttemptThatGetsNoAnswerTimesOutAndClosesTwice) {
    ConsoleLines lines;
    LoopbackListener listener(0);
    const int filler = listener.ConnectRaw();  // the backlog is full: later handshakes get no answer
    SNTCPClient client;
    const auto start = std::chrono::steady_clock::now();
    client.Connect("127.0.0.1", listener.port());
    EXPECT_EQ(NextState(client, 8000), SNTCPClient::CHANGE_CLOSE_STATE);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::milliseconds(6500));
    const std::string id = "[SN](" + std::to_string(client.protocol().instanceID()) + ")";
    EXPECT_TRUE(lines.HasWarning(id + " Connecting timeout, CancelConnect")) << lines.Text();
    // Connect's own close of what was open, then the time limit's and the abandoned connect's.
    EXPECT_TRUE(WaitFor([&] { return lines.Count("---SNTcpProtocol OnClosed---") == 3; })) << lines.Text();
    close(filler);
}

TEST(SNTCPClient, ANewAttemptIsNeverTouchedByTheOneItReplaced) {
    ConsoleLines lines;
    LoopbackListener silent(0);
    const int filler = silent.ConnectRaw();
    LoopbackListener live;
    SNTCPClient client;
    client.Connect("127.0.0.1", silent.port());  // pending, would time out in 5 s
    client.Connect("127.0.0.1", live.port());
    const int peer = live.Accept();
    ASSERT_GE(peer, 0);
    EXPECT_EQ(NextState(client), SNTCPClient::CHANGE_CONNECT_STATE);
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));  // past the first attempt's limit
    EXPECT_EQ(client.CheckRecentState(), SNTCPClient::NOCHANGE_STATE);
    EXPECT_TRUE(client.protocol().isConnected());
    EXPECT_FALSE(lines.Has("Connecting timeout"));
    close(peer);
    close(filler);
}

TEST(SNTCPClient, ManyRoundsOfConnectAndCloseLeaveNothingBehind) {
    LoopbackListener listener(256);
    int descriptors = 0, threads = 0;
    for (int round = 0; round <= 200; ++round) {
        if (round == 1) {  // after a first round has started whatever the runtime starts once
            descriptors = OpenDescriptors();
            threads = Threads();
        }
        SNTCPClient client;
        client.Connect("127.0.0.1", listener.port());
        const int peer = listener.Accept();
        ASSERT_GE(peer, 0) << round;
        // Closed once up, closed while connecting, or dropped as its connect completes on another
        // thread that may be inside a notification then.
        if (round % 3 == 0) {
            ASSERT_EQ(NextState(client), SNTCPClient::CHANGE_CONNECT_STATE) << round;
        }
        if (round % 3 != 2) client.Close();
        close(peer);
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(Threads(), threads);
}
