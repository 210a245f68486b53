#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Loopback.h"
#include "net/SNTools.h"
#include "net/SNUdpProtocol.h"

using namespace Vesk::VeskEngine::Base;
using namespace NetTest;
using Tessel::Bytes;

namespace {

/// A plain UDP socket on 127.0.0.1, the other end of the endpoint under test.
struct Peer {
    Peer() {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
    }
    ~Peer() { close(fd); }
    void SendTo(int toPort, const Bytes& bytes) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(toPort));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    std::optional<Bytes> Next(int timeoutMs = 2000) const {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) return std::nullopt;
        std::uint8_t data[9000];
        const ssize_t n = recv(fd, data, sizeof data, 0);
        return Bytes(data, data + std::max<ssize_t>(n, 0));
    }
    int fd = -1;
    int port = 0;
};

SNBufferPtr Frame(const Bytes& body) {
    SNBufferPtr b = SNBuffer::Create();
    b->BeginPacket();
    b->Write(body);
    b->EndPacket();
    return b;
}

Bytes Unread(const SNBuffer& b) {
    auto all = b.buffer();
    return Bytes(all.begin() + b.position(), all.begin() + b.position() + b.size());
}

/// On loopback: joining a group would announce itself on the machine's real interfaces.
struct UdpOnLoopback : ::testing::Test {
    void SetUp() override {
        SNUdpProtocol::useMulticasting = false;
        SNUdpProtocol::set_defaultBindAddress(IPAddress::Loopback());
    }
};

}  // namespace

TEST_F(UdpOnLoopback, ASendOnlyEndpointRefusesToReceive) {
    ConsoleLines lines;
    SNUdpProtocol udp;
    EXPECT_FALSE(udp.isActive());
    udp.Send(Frame({1}), IPEndPoint{IPAddress::Loopback(), 9});
    EXPECT_TRUE(lines.Has("The socket is null. Did you forget to call UdpProtocol.Start()?"));
    EXPECT_TRUE(udp.Start());
    EXPECT_TRUE(udp.isActive());
    EXPECT_EQ(udp.listeningPort(), 0);
    SNBufferPtr b;
    std::optional<IPEndPoint> from;
    EXPECT_THROW(udp.ReceivePacket(b, from), Tessel::Error);
    EXPECT_FALSE(udp.isActive());
}

TEST_F(UdpOnLoopback, BroadcastWithoutASocketOrWithABufferBeingWrittenSaysSo) {
    ConsoleLines lines;
    SNUdpProtocol udp;
    udp.Broadcast(Frame({1}), 9);
    EXPECT_TRUE(lines.Has("The socket is null. Did you forget to call UdpProtocol.Start()?")) << lines.Text();
    ASSERT_TRUE(udp.Start());
    SNBufferPtr writing = SNBuffer::Create();
    writing->BeginPacket();
    writing->Write(Bytes{1});
    udp.Broadcast(writing, 9);
    EXPECT_TRUE(lines.Has("[SN] Error ex:Broadcast: the buffer is still being written")) << lines.Text();
}

TEST_F(UdpOnLoopback, QueuesDatagramsOfThreeBytesOrMore) {
    Peer peer;
    SNUdpProtocol udp;
    const int port = UnusedPort();
    ASSERT_TRUE(udp.Start(port));
    peer.SendTo(port, {0x00, 0x01});  // too short: dropped
    peer.SendTo(port, {});
    peer.SendTo(port, {0x00, 0x01, 0x7f});
    SNBufferPtr b;
    std::optional<IPEndPoint> from;
    ASSERT_TRUE(WaitFor([&] { return udp.ReceivePacket(b, from); }));
    EXPECT_EQ(Unread(*b), (Bytes{0x7f}));
    EXPECT_EQ(from, (IPEndPoint{IPAddress::Loopback(), peer.port}));
    b->Recycle();
    EXPECT_FALSE(udp.ReceivePacket(b, from));
    EXPECT_FALSE(from);

    SNUdpProtocol other;
    EXPECT_FALSE(other.Start(port));  // the port is taken
    EXPECT_FALSE(other.isActive());
}

TEST_F(UdpOnLoopback, SendsInOrderAndAnEmptyDatagramDoesNotStallTheQueue) {
    Peer peer;
    SNUdpProtocol udp;
    ASSERT_TRUE(udp.Start(0));
    const IPEndPoint target{IPAddress::Loopback(), peer.port};
    SNBufferPtr first = Frame({1, 2});
    udp.Send(first, target);
    udp.SendEmptyPacket(target);
    udp.Send(Frame({3}), target);
    EXPECT_EQ(peer.Next(), (Bytes{0x00, 0x02, 1, 2}));
    EXPECT_EQ(peer.Next(), Bytes{});
    EXPECT_EQ(peer.Next(), (Bytes{0x00, 0x01, 3}));
    EXPECT_TRUE(WaitFor([&] { return first->useCount() == 1; }));  // the caller's use is left
}

TEST(UdpInANamespace, GroupAndBroadcastReachPeersOnTheLocalNetwork) {
    // Multicast and broadcast run only inside a network namespace of this test's own.
    if (auto why = EnterPrivateNetwork()) GTEST_SKIP() << *why;
    const auto& local = SNTools::localAddresses();
    ASSERT_EQ(local.size(), 2u);  // the loopback address is not among them
    EXPECT_NE(std::find(local.begin(), local.end(), *IPAddress::Parse("10.77.0.1")), local.end());

    for (const bool multicast : {true, false}) {
        SNUdpProtocol::useMulticasting = multicast;
        SNUdpProtocol listener, sender;
        const int port = multicast ? 9000 : 9001;
        ASSERT_TRUE(listener.Start(port));
        ASSERT_TRUE(sender.Start());
        SNBufferPtr writing = SNBuffer::Create();  // refused: nothing of it goes out
        writing->BeginPacket();
        writing->Write(Bytes{0x41});
        sender.Broadcast(writing, port);
        sender.Send(Frame({0x42, 0x43}), IPEndPoint{IPAddress::Broadcast(), port});
        SNBufferPtr b;
        std::optional<IPEndPoint> from;
        ASSERT_TRUE(WaitFor([&] { return listener.ReceivePacket(b, from); }, 2000)) << multicast;
        EXPECT_EQ(Unread(*b), (Bytes{0x42, 0x43})) << multicast;
        b->Recycle();
        EXPECT_FALSE(listener.ReceivePacket(b, from)) << multicast;
    }
}
