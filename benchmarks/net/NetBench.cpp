// The networking layer's figures, one line each: NAME MEASURED GOAL.
//   net.codec   encoding and decoding 1 KB packets, as a multiple of a bare copy-and-XOR loop
//   net.allocs  allocations per 200-byte Send once the buffer pool is warm
//   net.memory  peak bytes held while reassembling 40 MB of frames that never end on a read
//               boundary, as a fraction of 4 MB
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include "engine/scene/Console.h"
#include "net/SNPacketData.h"
#include "net/SNReassembler.h"
#include "net/SNTCPClient.h"
#include "net/server/GameServerCodec.h"
#include "platform/BaseLogger.h"
#include "support/Figures.h"

using namespace Vesk::VeskEngine::Base;
using Tessel::Bytes;

namespace {

std::atomic<long> allocations{0};

double Seconds(const std::function<void()>& body, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The best of a few runs, so that a busy machine disturbs both sides alike.
double Best(const std::function<void()>& body, int rounds) {
    double best = 1e9;
    for (int run = 0; run < 7; ++run) best = std::min(best, Seconds(body, rounds));
    return best;
}

double Codec() {
    const SNWire::Table& table = SNWire::ScrambleTable();
    const Bytes body(1024, 0x5a);
    SNPacketData codec;
    const Bytes serverFrame = GameServerCodec().EncodeFrame(3, 4, body);
    SNBufferPtr received = SNBuffer::Create();
    volatile std::uint8_t sink = 0;

    const double ours = Best(
        [&] {
            SNBufferPtr frame = codec.GenC2SPacket(body, 1, 2);
            frame->Recycle();
            received->BeginWriting(false);
            received->Write(serverFrame);
            received->BeginReading(2);
            std::uint8_t s = 0, m = 0;
            auto decoded = codec.ProcessS2CPacket(*received, s, m);
            sink = (*decoded)[0];
        },
        20000);

    Bytes out(1100), in(1100);
    const double bare = Best(
        [&] {
            // Both directions: copy the bytes and XOR them with the table.
            std::uint8_t index = 100;
            for (std::size_t i = 0; i < body.size(); ++i) out[i] = body[i] ^ table[index++];
            index = 52;
            std::copy(serverFrame.begin(), serverFrame.end(), in.begin());
            for (std::size_t i = 5; i < serverFrame.size(); ++i) in[i] ^= table[index++];
            sink = out[0] ^ in[7];
        },
        20000);
    (void)sink;
    return ours / bare;
}

double AllocationsPerSend() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    socklen_t length = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);

    SNTCPClient client;
    client.Connect("127.0.0.1", ntohs(a.sin_port));
    const int peer = accept(listener, nullptr, nullptr);
    std::thread drain([peer] {
        static std::uint8_t chunk[65536];
        while (recv(peer, chunk, sizeof chunk, 0) > 0) {
        }
    });
    while (client.CheckRecentState() != SNTCPClient::CHANGE_CONNECT_STATE)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const Bytes body(200, 0x11);
    auto burst = [&] {
        for (int i = 0; i < 100; ++i) client.Send(body, 1, 1);
        while (client.protocol().pendingSends() > 0) std::this_thread::yield();
    };
    for (int i = 0; i < 20; ++i) burst();  // warms the pool and the queues
    const long before = allocations.load();
    for (int i = 0; i < 100; ++i) burst();
    const long counted = allocations.load() - before;

    client.Close();
    shutdown(peer, SHUT_RDWR);
    drain.join();
    close(peer);
    close(listener);
    return static_cast<double>(counted) / 10000.0;
}

double PeakMemory() {
    // Frames of 1000 bytes read 8191 bytes at a time: no read ends on a frame boundary.
    Bytes frame(1002, 0x77);
    frame[0] = 0x03;
    frame[1] = 0xe8;
    Bytes chunk;
    std::size_t fed = 0, peak = 0, produced = 0;
    SNReassembler reader([&](SNBufferPtr p) {
        produced += static_cast<std::size_t>(p->size());
        p->Recycle();
    });
    std::size_t at = 0;
    while (fed < (40u << 20)) {
        chunk.clear();
        while (chunk.size() < 8191) {
            const std::size_t take = std::min<std::size_t>(8191 - chunk.size(), frame.size() - at);
            chunk.insert(chunk.end(), frame.begin() + static_cast<std::ptrdiff_t>(at),
                         frame.begin() + static_cast<std::ptrdiff_t>(at + take));
            at = (at + take) % frame.size();
        }
        reader.Process(chunk);
        fed += chunk.size();
        peak = std::max(peak, static_cast<std::size_t>(reader.capacity()));
    }
    if (produced < (39u << 20)) std::abort();
    return static_cast<double>(peak) / static_cast<double>(4u << 20);
}

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    Tessel::Console::Instance().SetEcho(false);
    Vesk::Plugins::Base::BaseLogger::currentLogLevels = 0;  // the figures, not the connection's lines
    VeskBench::Figure("net.codec", 2.0, Codec);
    VeskBench::Figure("net.allocs", 0, AllocationsPerSend);
    VeskBench::Figure("net.memory", 1.5, PeakMemory);
    return VeskBench::Main(argc, argv);
}
