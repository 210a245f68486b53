#include <gtest/gtest.h>

#include "net/SNBuffer.h"

using namespace Vesk::VeskEngine::Base;
using Tessel::Bytes;

namespace {

Bytes Unread(const SNBuffer& b) {
    auto all = b.buffer();
    return Bytes(all.begin() + b.position(), all.begin() + b.position() + b.size());
}

}  // namespace

TEST(SNBuffer, ThePoolHandsBackTheLastRecycledBuffer) {
    SNBufferPtr a = SNBuffer::Create();
    EXPECT_EQ(a->useCount(), 1);
    a->MarkAsUsed();
    EXPECT_FALSE(a->Recycle());
    EXPECT_TRUE(a->Recycle());
    EXPECT_EQ(SNBuffer::recycleQueue(), 1);
    SNBufferPtr b = SNBuffer::Create();
    EXPECT_EQ(a, b);
    EXPECT_TRUE(b->isWriting());
    EXPECT_EQ(b->size(), 0);
    b->Recycle();
    SNBuffer::ReleaseUnusedMemory();
    EXPECT_EQ(SNBuffer::recycleQueue(), 0);
}

TEST(SNBuffer, ALargeStreamIsLetGoAtRecycling) {
    for (const auto& [written, keptLength] : {std::pair{2000, 0}, std::pair{100, 100}}) {
        SNBufferPtr b = SNBuffer::Create();
        b->BeginWriting(false);
        b->Write(Bytes(static_cast<std::size_t>(written), 7));
        b->Recycle();
        EXPECT_EQ(static_cast<int>(b->buffer().size()), keptLength) << written;
        EXPECT_EQ(b->position(), 0);
        SNBuffer::ReleaseUnusedMemory();
    }
}

TEST(SNBuffer, FramesCarryABigEndianLength) {
    SNBufferPtr b = SNBuffer::Create();
    b->BeginPacket();
    b->Write(Bytes{0xb1, 0xb2, 0xb3});
    EXPECT_EQ(b->EndPacket(), 5);
    EXPECT_FALSE(b->isWriting());
    EXPECT_EQ(b->position(), 0);
    EXPECT_EQ(b->size(), 5);
    EXPECT_EQ(Unread(*b), (Bytes{0x00, 0x03, 0xb1, 0xb2, 0xb3}));
    EXPECT_EQ(b->PeekPacketSize(0), 3);
    EXPECT_EQ(b->PeekPacketSize(4), -1);  // one byte left after the offset
    EXPECT_EQ(b->PeekPacketSize(-1), -1);
    EXPECT_EQ(b->ReadPacketUInt16(), 3);

    SNBufferPtr w = SNBuffer::Create();
    w->BeginWriting(false);
    w->WritePacketUInt32(0x01020304);
    w->WritePacketUInt16(0xabcd);
    w->BeginReading();
    EXPECT_EQ(Unread(*w), (Bytes{1, 2, 3, 4, 0xab, 0xcd}));
    EXPECT_EQ(w->ReadPacketUInt32(), 0x01020304u);
}

TEST(SNBuffer, ModesOffsetsCopiesAndDebugText) {
    SNBufferPtr b = SNBuffer::Create();
    b->BeginWriting(10);
    EXPECT_EQ(b->buffer().size(), 10u);
    EXPECT_EQ(b->EndWriting(), 10);
    EXPECT_EQ(Unread(*b), Bytes(10, 0));

    b->BeginWriting(false);
    b->Write(Bytes{0x01, 0xab, 0x02});
    b->BeginReading(1);
    EXPECT_EQ(b->size(), 2);
    SNBufferPtr copy = SNBuffer::Create();
    b->CopyTo(*copy);
    EXPECT_EQ(Unread(*copy), (Bytes{0xab, 0x02}));
    EXPECT_EQ(b->position(), 1);

    SNBufferPtr d = SNBuffer::Create();
    d->BeginWriting(false);
    d->Write(Bytes{0x01, 0xab});
    d->EndWriting();
    EXPECT_EQ(d->DebugContent(), "_01_ab");
    d->BeginWriting(true);  // append is ignored outside writing mode: starts again at 0
    EXPECT_EQ(d->size(), 0);
}
