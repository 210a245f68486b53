/*
 * Feeds SNReassembler byte streams cut at awkward places and checks the packets it hands to its
 * callback. A frame is a two-byte length, high byte first, followed by that many bytes. The tests
 * cover the content, which buffer carries each packet, and how large the receive buffer may grow.
 */
#include <gtest/gtest.h>

#include "net/SNReassembler.h"

using namespace Vesk::VeskEngine::Base;
using Tessel::Bytes;

namespace {

// Keeps a copy of each packet's unread bytes and also the buffer itself, so tests can compare
// both. The callback holds this, so the object must stay where it was built.
struct Collected {
    std::vector<Bytes> packets;
    std::vector<SNBufferPtr> buffers;
    SNReassembler reader{[this](SNBufferPtr p) {
        auto all = p->buffer();
        packets.emplace_back(all.begin() + p->position(), all.begin() + p->position() + p->size());
        buffers.push_back(p);
    }};
};

// Three frames: 2 bytes, none, 3 bytes.
const Bytes kStream{0x00, 0x02, 0xa1, 0xa2, 0x00, 0x00, 0x00, 0x03, 0xc1, 0xc2, 0xc3};
const std::vector<Bytes> kPackets{{0xa1, 0xa2}, {}, {0xc1, 0xc2, 0xc3}};

}  // namespace

TEST(SNReassembler, FramesSplitAtEveryOffsetComeOutWhole) {
    // Two cuts make three reads, some of them empty. The 11-byte stream gives 78 pairs.
    for (std::size_t cut = 0; cut <= kStream.size(); ++cut) {
        for (std::size_t cut2 = cut; cut2 <= kStream.size(); ++cut2) {
            Collected c;
            c.reader.Process(Tessel::ByteSpan(kStream).subspan(0, cut));
            c.reader.Process(Tessel::ByteSpan(kStream).subspan(cut, cut2 - cut));
            c.reader.Process(Tessel::ByteSpan(kStream).subspan(cut2));
            EXPECT_EQ(c.packets, kPackets) << cut << "," << cut2;
            EXPECT_EQ(c.reader.pending(), 0);
        }
    }
}

TEST(SNReassembler, AReadEndingOnABoundaryHandsItsBufferOn) {
    Collected c;
    c.reader.Process(kStream);
    ASSERT_EQ(c.packets, kPackets);
    // The first two are copies, the last is the receive buffer itself, read from its frame.
    EXPECT_EQ(c.buffers[2]->position(), 8);
    // A copy starts with its own length field, so its body is at 2. In the receive buffer the
    // third body is at 8, after frames of 4 and 2 bytes and its own length.
    EXPECT_EQ(c.buffers[0]->position(), 2);
    EXPECT_NE(c.buffers[0], c.buffers[2]);
}

TEST(SNReassembler, AStreamThatNeverEndsOnABoundaryStaysSmall) {
    // Frames of 1000 bytes fed in reads of 999: no read ends on a boundary.
    Bytes frame(1002, 0x55);
    frame[0] = 0x03;
    frame[1] = 0xe8;
    Bytes stream;
    for (int i = 0; i < 300; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
    int count = 0;
    int peak = 0;
    SNReassembler reader([&](SNBufferPtr p) {
        EXPECT_EQ(p->size(), 1000);
        ++count;
        p->Recycle();
    });
    // Each read falls 3 bytes further behind the 1002-byte frames, so only the last read, of 900
    // bytes, ends on a boundary.
    for (std::size_t at = 0; at < stream.size(); at += 999) {
        reader.Process(Tessel::ByteSpan(stream).subspan(at, std::min<std::size_t>(999, stream.size() - at)));
        peak = std::max(peak, reader.capacity());
    }
    EXPECT_EQ(count, 300);
    EXPECT_LE(peak, 4096);
}
