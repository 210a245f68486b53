/*
 * Drives the network classes from Lua the way a game script would, with C++ playing the other end
 * of the connection. Each test runs a chunk that defines global functions, then polls one of them
 * from C++ until it returns true. Whatever a later chunk or poll needs must therefore be a Lua
 * global, since locals end with their chunk. CheckRecentState reports a change once and then gives
 * -1 again, so a poll that sees the change also uses it up.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "Loopback.h"
#include "engine/script/ScriptMachine.h"
#include "net/RegisterNetTypes.h"
#include "net/SNTools.h"
#include "net/server/GameServer.h"
#include "net/server/GameServerCodec.h"

using namespace Vesk::VeskEngine::Base;
using namespace NetTest;
using Tessel::Bytes;

namespace {

// The types are registered once for the suite, while every test gets a fresh Lua machine. The
// members are destroyed in reverse order, so lines logged while the machine shuts down are still
// recorded.
struct Script : ::testing::Test {
    static void SetUpTestSuite() { RegisterNetTypes(Tessel::TypeRegistry::Instance()); }
    void Run(const std::string& code) {
        try {
            lua.Run(code, "=test");
        } catch (const Tessel::LuaError& e) {
            // This marks the test as failed but does not stop it; the statements after Run still
            // execute.
            ADD_FAILURE() << e.what();
        }
    }
    /// Calls a global Lua function until it returns true.
    bool Until(const std::string& function, int timeoutMs = 5000) {
        return WaitFor([&] { return lua.CallGlobal<bool>(function); }, timeoutMs);
    }
    ConsoleLines lines;
    Tessel::ScriptMachine lua;
};

}  // namespace

TEST_F(Script, ClientsConnectSendAndReceive) {
    LoopbackListener listener;
    lua.Globals().Set("port", listener.port());
    // Close on a client that never connected still reports the closed state, once. SetNoDelay is
    // called before there is any connection, which must be accepted too.
    Run(R"lua(
        local C = Vesk.VeskEngine.Base.SNTCPClient
        assert(C.NOCHANGE_STATE == -1 and C.CHANGE_CONNECT_STATE == 0 and C.CHANGE_CLOSE_STATE == 1)
        local B = Vesk.VeskEngine.Base
        assert(B.NetType.NT_TCP == 1 and B.NetType.NT_UDP == 2)
        for _, kind in ipairs({"SNBaseServer", "SNClient", "SNServer", "SNTCPServer", "SNUDPClient", "SNUDPServer"}) do
            assert(B[kind](), kind)
        end
        client = C()
        assert(client:CheckRecentState() == -1)
        client:Close()
        assert(client:CheckRecentState() == 1)
        assert(client:CheckRecentState() == -1)
        local body, s, m = client:Receive()
        assert(body == nil and s == 0 and m == 0)
        client:SetNoDelay(true)
        client:Connect("127.0.0.1", port)
        function connected() return client:CheckRecentState() == 0 end
    )lua");
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(Until("connected"));
    // The ids 0x105 and 0x2ff go out as 05 and ff. EndPacket returns 4, the two body bytes plus
    // the length field.
    Run(R"lua(
        client:Send("abc", 5, 7)
        client:Send("", 0x105, 0x2ff)   -- only the low 8 bits of each id count
        local frame = Vesk.VeskEngine.Base.SNBuffer.Create()
        frame:BeginPacket()
        frame:Write("\9\8")
        assert(frame:EndPacket() == 4)
        client:SendDirectData(frame)
    )lua");
    // The total is 2 opening bytes and frames of 9, 6 and 4. The empty body still takes sequence
    // number 101 (00 65), while the direct frame goes out as it was written, with no sequence
    // number, ids or scrambling.
    EXPECT_EQ(ReadExactly(peer, 2 + 9 + 6 + 4), (Bytes{0x01, 0x02, 0x00, 0x07, 0x00, 0x64, 0x05, 0x07, 0xf4, 0x5e, 0x80,
                                                       0x00, 0x04, 0x00, 0x65, 0x05, 0xff, 0x00, 0x02, 0x09, 0x08}));

    GameServerCodec server;
    Bytes frames = server.EncodeFrame(20, 1, Tessel::AsBytes("hi"));
    Bytes packed = server.EncodeFrame(2, 3, Bytes(500, 'z'), true);
    frames.insert(frames.end(), packed.begin(), packed.end());
    // Both frames go out in one write, so the client has to split them itself.
    WriteAll(peer, frames);
    Run(R"lua(
        got = {}
        function received()
            local body, s, m = client:Receive()
            if body then got[#got + 1] = {body, s, m} end
            return #got == 2
        end
    )lua");
    ASSERT_TRUE(Until("received"));
    Run(R"lua(
        assert(got[1][1] == "hi" and got[1][2] == 20 and got[1][3] == 1)
        assert(got[2][1] == string.rep("z", 500) and got[2][2] == 2 and got[2][3] == 3)
        function closed() return client:CheckRecentState() == 1 end
    )lua");
    close(peer);
    ASSERT_TRUE(Until("closed"));
    EXPECT_TRUE(lines.HasWarning("Receive 0, Close")) << lines.Text();
}

// A backlog of 0 lets one finished connection fill the queue, so the filler keeps the client's
// connect pending while the script sets the option.
TEST_F(Script, NoDelayReachesTheSocketWhenSetWhileTheConnectIsPending) {
    LoopbackListener listener(0);
    const int filler = listener.ConnectRaw();  // the handshake waits until the backlog has room
    lua.Globals().Set("port", listener.port());
    Run(R"lua(
        client = Vesk.VeskEngine.Base.SNTCPClient()
        client:Connect("127.0.0.1", port)
        client:SetNoDelay(true)
        function connected() return client:CheckRecentState() == 0 end
    )lua");
    // Accepting the filler makes room. The client's handshake then completes only when its system
    // sends the request again, which explains the longer limits below.
    const int first = listener.Accept();
    const int peer = listener.Accept(8000);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(Until("connected", 8000));
    // Reads the option from the client's own socket, found through the accepted end. A failed
    // query leaves -1, which matches neither expected value.
    const auto noDelay = [&] {
        int on = -1;
        socklen_t length = sizeof on;
        getsockopt(LocalEndOf(peer), IPPROTO_TCP, TCP_NODELAY, &on, &length);
        return on;
    };
    EXPECT_EQ(noDelay(), 1);
    Run("client:SetNoDelay(false)");
    EXPECT_EQ(noDelay(), 0);
    Run("client:Close()");
    close(peer);
    close(first);
    close(filler);
}

/// Holds the process's lookup thread, so that every lookup queued after it stays pending.
struct HeldLookups {
    HeldLookups() {
        std::promise<void> holding;
        // The callback blocks the lookup thread until release is set. Waiting for holding first
        // guarantees that the thread is already stuck when the constructor returns. It also keeps
        // that local promise alive for as long as the callback needs it.
        SNTools::SimResolveEndPointAsync("localhost", 1, [&holding, held = release.get_future().share()](auto...) {
            holding.set_value();
            held.wait();
        });
        holding.get_future().wait();  // its own lookup is over and has let go of what it opened
    }
    /// Lets the lookups go and waits until the last one queued has called back.
    void Release() {
        // A promise can be set only once, so this may be called once per object. If a test returns
        // early without calling it, destroying the promise wakes the waiting callback as well.
        release.set_value();
        std::promise<void> last;
        // Lookups run in the order they were queued, so once this one calls back, every earlier
        // one has finished.
        SNTools::SimResolveEndPointAsync("localhost", 1, [&](auto...) { last.set_value(); });
        last.get_future().wait();
    }
    std::promise<void> release;
};

// Drops the only reference to a client while its connect is unfinished, then checks that releasing
// it is quick and leaves no thread, descriptor or late callback behind.
TEST_F(Script, AClientCollectedInMidAttemptLeavesNothingBehind) {
    LoopbackListener silent(0);
    const int filler = silent.ConnectRaw();  // nobody answers the client's handshake
    lua.Globals().Set("port", silent.port());
    // One client is created and collected beforehand, so that anything set up on first use is not
    // mistaken for a leak.
    Run("local warm = Vesk.VeskEngine.Base.SNTCPClient() warm = nil collectgarbage()");
    lua.ReleaseTick();
    std::thread([] {}).join();  // whatever the runtime starts with the first thread is there already
    // Waiting for the handshake, and waiting for a name lookup that does not come back.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        HeldLookups lookups;
        // Both counts are taken after the lookup thread is held, so that thread is part of the
        // baseline.
        const int descriptors = OpenDescriptors();
        const int threads = Threads();
        lua.Globals().Set("host", std::string(host));
        Run(R"lua(
            client = Vesk.VeskEngine.Base.SNTCPClient()
            client:Connect(host, port)
            client = nil
            collectgarbage()
        )lua");
        const auto start = std::chrono::steady_clock::now();
        lua.ReleaseTick();
        // Release must not wait for the handshake or the held lookup, as either would take far
        // longer than this bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << host;
        EXPECT_EQ(Threads(), threads) << host;
        lookups.Release();  // the late answer finds nothing to act on
        EXPECT_EQ(OpenDescriptors(), descriptors) << host;
    }
    // Two hosts with one Connect each give 2; a further line would mean that collection had
    // reported a close to the script.
    EXPECT_EQ(lines.Count("OnClosed---"), 2);  // only the close inside each Connect
    close(filler);
}

// The first Connect is stuck in its name lookup when the second, which has a numeric address,
// replaces it and succeeds.
TEST_F(Script, ALookupOvertakenByANewConnectIsIgnored) {
    LoopbackListener live;
    lua.Globals().Set("port", live.port());
    HeldLookups lookups;
    Run(R"lua(
        client = Vesk.VeskEngine.Base.SNTCPClient()
        client:Connect("localhost", port)
        client:Connect("127.0.0.1", port)
        function connected() return client:CheckRecentState() == 0 end
    )lua");
    const int peer = live.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(Until("connected"));
    lookups.Release();  // "localhost" would fail: none of its addresses may be used
    // The connected state was used up by the poll above, so a change caused by the late lookup
    // would show here instead of -1.
    Run(R"lua(assert(client:CheckRecentState() == -1))lua");
    EXPECT_FALSE(lines.Has("Unable to resolve")) << lines.Text();
    Run("client:Close()");
    close(peer);
}

TEST_F(Script, TalksWithTheEchoingGameServer) {
    GameServer server(GameServer::Echo());
    lua.Globals().Set("port", server.Start({IPAddress::Loopback(), 0}));
    // Sending happens inside the poll, in the one pass that sees state 0, so each packet is sent
    // once. Every pass also takes at most one reply.
    Run(R"lua(
        client = Vesk.VeskEngine.Base.SNTCPClient()
        client:Connect("127.0.0.1", port)
        sent = {{"hello", 3, 4}, {string.rep("ab", 1500), 9, 200}, {"", 1, 1}}  -- plain, deflated, empty
        got = {}
        function talk()
            local state = client:CheckRecentState()
            if state == 0 then
                for _, p in ipairs(sent) do client:Send(p[1], p[2], p[3]) end
            end
            local body, s, m = client:Receive()
            if body then got[#got + 1] = {body, s, m} end
            return #got == #sent
        end
    )lua");
    ASSERT_TRUE(Until("talk"));
    // Replies are compared by position, so this checks their order as well as body and ids.
    Run(R"lua(
        for i, p in ipairs(sent) do
            assert(got[i][1] == p[1] and got[i][2] == p[2] and got[i][3] == p[3], "packet " .. i)
        end
        client:Close()
    )lua");
}

TEST_F(Script, ABufferStillBeingWrittenIsRefusedAndTheConnectionGoesOn) {
    LoopbackListener listener;
    lua.Globals().Set("port", listener.port());
    Run(R"lua(
        client = Vesk.VeskEngine.Base.SNTCPClient()
        client:Connect("127.0.0.1", port)
        function connected() return client:CheckRecentState() == 0 end
    )lua");
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(Until("connected"));
    // The opening bytes are taken off first, so the next read starts exactly at a frame.
    EXPECT_EQ(ReadExactly(peer, 2), (Bytes{0x01, 0x02}));
    // Neither refused buffer may use up a sequence number or close the connection. The frame that
    // does arrive has length 5, for two sequence bytes, two ids and one body byte, and "z" is 0x7a
    // ^ 149 = 0xef.
    Run(R"lua(
        local B = Vesk.VeskEngine.Base.SNBuffer
        local framing = B.Create()
        framing:BeginPacket()
        framing:Write("\1\2\3")  -- no EndPacket
        client:SendDirectData(framing)
        local raw = B.Create()
        raw:BeginWriting(false)
        raw:Write("xy")  -- no EndWriting
        client:SendDirectData(raw)
        client:Send("z", 1, 2)
    )lua");
    // Only the frame of Send arrives: sequence 100, ids 1 and 2, "z" scrambled.
    EXPECT_EQ(ReadExactly(peer, 7), (Bytes{0x00, 0x05, 0x00, 0x64, 0x01, 0x02, 0xef}));
    // Nothing more may follow, so a passing run waits out the full 300 ms here.
    EXPECT_EQ(ReadExactly(peer, 1, 300), Bytes{});
    EXPECT_EQ(lines.Count("the buffer is still being written"), 2) << lines.Text();
    Run("assert(client:CheckRecentState() == -1) client:Close()");
    close(peer);
}

TEST_F(Script, ASecondRecycleIsRefusedAndThePoolHoldsTheBufferOnce) {
    // The pool is shared, so it is emptied first to make the count of 1 meaningful. Had the buffer
    // been pooled twice, both Create calls would return it and two owners would write into the
    // same memory.
    Run(R"lua(
        local B = Vesk.VeskEngine.Base.SNBuffer
        B.ReleaseUnusedMemory()
        local b = B.Create()
        assert(b:Recycle() == true)
        assert(b:Recycle() == false)
        assert(B.recycleQueue == 1)
        local first, second = B.Create(), B.Create()
        assert(first == b and second ~= first)
    )lua");
    EXPECT_EQ(lines.Count("Recycle of a buffer that is already pooled"), 1) << lines.Text();
}
