#include <gtest/gtest.h>

#include "Loopback.h"
#include "net/SNPacketData.h"
#include "net/server/GameServerCodec.h"

using namespace Vesk::VeskEngine::Base;
using Tessel::Bytes;

namespace {

// The default table of config/settings.json is (167 * i + 89) mod 256; the bytes below were worked
// out from that rule by hand: T[100] = 149, T[101] = 60, T[102] = 227, T[255] = 178, T[0] = 89,
// T[65] = 192, T[66] = 103.
constexpr std::uint8_t T(unsigned i) {
    return static_cast<std::uint8_t>((167 * i + 89) % 256);
}

Bytes Unread(const SNBuffer& b) {
    auto all = b.buffer();
    return Bytes(all.begin() + b.position(), all.begin() + b.position() + b.size());
}

/// A received packet as the receive path hands it on: positioned after the length field.
SNBufferPtr Received(const Bytes& frame) {
    SNBufferPtr b = SNBuffer::Create();
    b->BeginWriting(false);
    b->Write(frame);
    b->BeginReading(2);
    return b;
}

}  // namespace

TEST(SNPacketData, TheScrambleTableIsTheDocumentedOne) {
    for (unsigned i = 0; i < 256; ++i) ASSERT_EQ(SNWire::ScrambleTable()[i], T(i)) << i;
}

TEST(SNPacketData, ClientFramesMatchBytesWorkedOutByHand) {
    SNPacketData codec;
    SNBufferPtr frame = codec.GenC2SPacket(Tessel::AsBytes("abc"), 5, 7);
    // seq 100 = 00 64; 'a' ^ 149, 'b' ^ 60, 'c' ^ 227.
    EXPECT_EQ(Unread(*frame), (Bytes{0x00, 0x07, 0x00, 0x64, 0x05, 0x07, 0xf4, 0x5e, 0x80}));
    EXPECT_EQ(frame->useCount(), 1);

    // The server side reads the same bytes back, opening bytes first.
    GameServerCodec server;
    server.Feed(Bytes{0x01, 0x02, 0x00, 0x07, 0x00, 0x64, 0x05, 0x07, 0xf4, 0x5e, 0x80});
    auto packet = server.Next();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->sequence, 100);
    EXPECT_EQ(packet->sectionId, 5);
    EXPECT_EQ(packet->methodId, 7);
    EXPECT_EQ(packet->body, Tessel::ToBytes("abc"));
    EXPECT_FALSE(server.Next());
}

TEST(SNPacketData, SequenceNumbersWrapFromTheTopToOneHundred) {
    SNPacketData codec;
    while (codec.lastUnique() < 65534) codec.GenUnique();
    SNBufferPtr top = codec.GenC2SPacket(Bytes{0, 0}, 1, 2);
    // seq 65535: index 255, then the table wraps to index 0.
    EXPECT_EQ(Unread(*top), (Bytes{0x00, 0x06, 0xff, 0xff, 0x01, 0x02, T(255), T(0)}));
    EXPECT_EQ(T(255), 178);
    SNBufferPtr next = codec.GenC2SPacket({}, 1, 2);
    EXPECT_EQ(Unread(*next), (Bytes{0x00, 0x04, 0x00, 0x64, 0x01, 0x02}));
}

TEST(SNPacketData, ABodyTooLongForOneFrameIsRefused) {
    NetTest::ConsoleLines lines;
    SNPacketData codec;
    EXPECT_TRUE(codec.GenC2SPacket(Bytes(65531, 1), 1, 1));
    EXPECT_FALSE(codec.GenC2SPacket(Bytes(65532, 1), 1, 1));
    EXPECT_NE(lines.Text().find("body of 65532 bytes is over 65531"), std::string::npos) << lines.Text();
    EXPECT_EQ(codec.lastUnique(), 100);  // no sequence number spent on it
}

TEST(SNPacketData, ServerPacketsDecodeFromBytesWorkedOutByHand) {
    SNPacketData codec;
    std::uint8_t section = 9, method = 9;
    // Section 20, method 1: unscrambling starts at T[(320 + 1) mod 256] = T[65] = 192.
    const Bytes hi{0x00, 0x05, 0x14, 0x01, 0x00, 0x68 ^ 192, 0x69 ^ 103};
    EXPECT_EQ(hi, (Bytes{0x00, 0x05, 0x14, 0x01, 0x00, 0xa8, 0x0e}));
    EXPECT_EQ(codec.ProcessS2CPacket(*Received(hi), section, method), Tessel::ToBytes("hi"));
    EXPECT_EQ(section, 20);
    EXPECT_EQ(method, 1);
    EXPECT_EQ(GameServerCodec().EncodeFrame(20, 1, Tessel::AsBytes("hi")), hi);

    // A stored zlib stream of "hello": header 78 01, one final stored block, Adler-32 062c0215.
    const Bytes zlib{0x78, 0x01, 0x01, 0x05, 0x00, 0xfa, 0xff, 'h', 'e', 'l', 'l', 'o', 0x06, 0x2c, 0x02, 0x15};
    Bytes frame{0x00, static_cast<std::uint8_t>(3 + zlib.size()), 0x01, 0x02, 0x01};
    for (std::size_t i = 0; i < zlib.size(); ++i) frame.push_back(zlib[i] ^ T(18 + i));
    EXPECT_EQ(codec.ProcessS2CPacket(*Received(frame), section, method), Tessel::ToBytes("hello"));

    // The server's own compressed frames decode too.
    const Bytes body(3000, 'x');
    EXPECT_EQ(codec.ProcessS2CPacket(*Received(GameServerCodec().EncodeFrame(3, 4, body, true)), section, method),
              body);

    // Plain data of length 0 is an empty body, not none.
    auto empty = codec.ProcessS2CPacket(*Received({0x00, 0x03, 0x02, 0x02, 0x00}), section, method);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(SNPacketData, BadServerPacketsGiveNoneAndALine) {
    NetTest::ConsoleLines lines;
    SNPacketData codec;
    std::uint8_t section = 9, method = 9;
    EXPECT_FALSE(codec.ProcessS2CPacket(*Received({0x00, 0x02, 0x01, 0xab}), section, method));
    EXPECT_EQ(section, 0);
    EXPECT_EQ(method, 0);
    EXPECT_NE(lines.Text().find("recevie packet not correct _01_ab(2)"), std::string::npos) << lines.Text();

    const struct {
        Bytes data;
        const char* why;
    } cases[] = {
        {{0x00, 0x01, 0x02}, "not a zlib header"},
        {{0x78, 0x01, 0x01, 0x05, 0x00, 0xfa, 0xff, 'h'}, "cut short"},
        {{}, "no data at all"},
    };
    for (const auto& c : cases) {
        Bytes frame{0x00, static_cast<std::uint8_t>(3 + c.data.size()), 0x04, 0x05, 0x01};
        for (std::size_t i = 0; i < c.data.size(); ++i) frame.push_back(c.data[i] ^ T(69 + i));
        EXPECT_FALSE(codec.ProcessS2CPacket(*Received(frame), section, method)) << c.why;
        EXPECT_EQ(section, 4) << c.why;
        EXPECT_EQ(method, 5) << c.why;
    }
    EXPECT_NE(lines.Text().find("packet(4-5) uncompress buffer error: "), std::string::npos) << lines.Text();
}

TEST(GameServerCodec, RefusesAClientThatDoesNotOpenProperly) {
    GameServerCodec server;
    EXPECT_THROW(server.Feed(Bytes{0x00, 0x04}), Tessel::DataError);
    GameServerCodec split;
    split.Feed(Bytes{0x01});
    split.Feed(Bytes{0x02, 0x00});
    split.Feed(Bytes{0x04, 0x00, 0x65, 0x01});
    EXPECT_FALSE(split.Next());
    split.Feed(Bytes{0x02});
    auto p = split.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->sequence, 101);
    EXPECT_TRUE(p->body.empty());
}
