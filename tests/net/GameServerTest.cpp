/*
 * Runs a GameServer in the test's own process and talks to it over loopback, once through
 * SNTCPClient and once through a bare socket. Start is given port 0 and returns the port to
 * connect to. The server's callbacks pass results to the test body through atomics, and the body
 * polls for them with WaitFor.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "Loopback.h"
#include "net/SNTCPClient.h"
#include "net/server/GameServer.h"

using namespace Vesk::VeskEngine::Base;
using namespace NetTest;
using Tessel::Bytes;

TEST(GameServer, AnswersTheClientBothWays) {
    std::atomic<int> seen{0};
    GameServer server([&](GameServer& s, GameServer::ClientId id, const GameServerCodec::ClientPacket& p) {
        // Echoes the body reversed, compressed when it is long, from section + 1.
        Bytes reply(p.body.rbegin(), p.body.rend());
        // The reply's section id shows which request it answers: 4 comes back as 5, and 6 as 7.
        s.Send(id, static_cast<std::uint8_t>(p.sectionId + 1), p.methodId, reply, reply.size() > 100);
        seen = p.sequence;
    });
    const int port = server.Start(IPEndPoint{IPAddress::Loopback(), 0});
    SNTCPClient client;
    client.Connect("127.0.0.1", port);
    ASSERT_TRUE(WaitFor([&] { return client.CheckRecentState() == SNTCPClient::CHANGE_CONNECT_STATE; }));
    Bytes longBody(3000);
    for (std::size_t i = 0; i < longBody.size(); ++i) longBody[i] = static_cast<std::uint8_t>(i * 7);
    client.Send(Tessel::AsBytes("abc"), 4, 9);
    client.Send(longBody, 6, 1);
    std::vector<std::tuple<Bytes, int, int>> got;
    // The condition does the collecting itself: Receive yields at most one body per call, so each
    // poll can add one entry until both replies are in.
    ASSERT_TRUE(WaitFor([&] {
        std::uint8_t s = 0, m = 0;
        if (auto body = client.Receive(s, m)) got.emplace_back(*body, s, m);
        return got.size() == 2;
    }));
    EXPECT_EQ(got[0], std::make_tuple(Tessel::ToBytes("cba"), 5, 9));
    EXPECT_EQ(got[1], std::make_tuple(Bytes(longBody.rbegin(), longBody.rend()), 7, 1));
    // Sequence numbers start at 100, so the second of the two sends carries 101.
    EXPECT_EQ(seen.load(), 101);
}

TEST(GameServer, DropsAClientThatBreaksTheProtocol) {
    ConsoleLines lines;
    std::atomic<int> gone{0};
    GameServer server([](GameServer&, GameServer::ClientId, const GameServerCodec::ClientPacket&) {},
                      [&](GameServer&, GameServer::ClientId, bool connected) {
                          if (!connected) ++gone;
                      });
    const int port = server.Start(IPEndPoint{IPAddress::Loopback(), 0});
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    const socklen_t length = IPEndPoint{IPAddress::Loopback(), port}.ToSockAddr(address);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
    // The first byte is 00 where 01 is required, so the server refuses the client before it looks
    // at any frame.
    WriteAll(fd, Bytes{0x00, 0x04, 0x00, 0x64});  // no opening bytes
    EXPECT_TRUE(WaitFor([&] { return gone == 1; }));
    EXPECT_TRUE(lines.Has("did not open with 01 02"));
    close(fd);
}
