#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/foundation/Bytes.h"
#include "net/IPAddress.h"
#include "net/SNList.h"
#include "net/SNQueue.h"

namespace Tessel {
class TypeRegistry;
}

namespace Vesk::VeskEngine::Base {

class SNBuffer;
using SNBufferPtr = std::shared_ptr<SNBuffer>;

/// A buffer paired with the remote endpoint it came from or goes to.
struct Datagram {
    SNBufferPtr buffer;
    IPEndPoint ip;
    bool operator==(const Datagram& other) const { return buffer == other.buffer && ip == other.ip; }
};

/// The unit in which packets are built, queued, sent and received: a growable byte stream with a
/// position, a write or read mode and a use count. Buffers come from one process-wide pool and go
/// back to it when their count reaches 0, so steady traffic allocates nothing; a stream that grew
/// past 1024 bytes is let go at that point. Multi-byte packet fields are big-endian.
///
/// Writing mode: the content is [0, position). Reading mode: what is left to read is
/// [position, end). The count and the pool are locked (a buffer's lock before the pool's); the
/// content is not: one thread at a time works on a buffer, and buffers change hands through locked
/// queues.
class SNBuffer : public std::enable_shared_from_this<SNBuffer> {
public:
    static constexpr int PACKET_HEADSIZE_LEN = 2;

    /// A pooled buffer (or a new one) with count 1, in writing mode at position 0.
    static SNBufferPtr Create();
    /// Drops one use; at 0 clears the buffer, pools it and returns true. A buffer already pooled is
    /// refused with an error line (false), so that the pool never holds it twice.
    bool Recycle();
    void MarkAsUsed();
    void Clear();
    void ClearNotThreadSafe();

    /// Recycle every element; the queue or list is left empty. Only for buffers that have no other
    /// holder than the container.
    static void Recycle(SNQueue<SNBufferPtr>& queue);
    static void Recycle(SNQueue<Datagram>& queue);
    static void Recycle(SNList<SNBufferPtr>& list);
    static void Recycle(SNList<Datagram>& list);
    /// Empties the pool, letting go of every pooled buffer.
    static void ReleaseUnusedMemory();
    /// How many buffers are pooled.
    static int recycleQueue();

    /// Writing mode: the position; reading mode: the bytes left to read.
    int size() const { return _writing ? _position : _end - _position; }
    int position() const { return _position; }
    void set_position(int position);
    /// The stream's bytes from 0 to its length (bytes ever written); valid content per the mode.
    Tessel::ByteSpan buffer() const { return {_array.data(), static_cast<std::size_t>(_length)}; }
    /// What is left to read, within the bytes the stream holds; nothing while writing.
    Tessel::ByteSpan unread() const;
    int capacity() const { return static_cast<int>(_array.size()); }
    int useCount() const;
    bool isWriting() const { return _writing; }

    /// Starts writing at 0, unless `append` and already writing.
    SNBuffer& BeginWriting(bool append);
    /// Starts writing at an offset, padding the stream with zeros up to it.
    SNBuffer& BeginWriting(int startOffset);
    /// Turns a written buffer to reading at 0; returns the content's end.
    int EndWriting();
    SNBuffer& BeginReading();
    SNBuffer& BeginReading(int startOffset);
    /// Starts a frame: writing from 0 with a 2-byte length placeholder.
    SNBuffer& BeginPacket();
    /// Fills the length placeholder with the bytes after it and turns to reading at 0; returns the
    /// frame's length including the field.
    int EndPacket();

    void Write(std::uint8_t value);
    void Write(Tessel::ByteSpan bytes);
    /// Makes room for `count` bytes at the position, moves past them and returns them to be filled.
    std::span<std::uint8_t> WriteSpan(int count);
    /// Reads one byte, or -1 at the end of the stream.
    int ReadByte();
    /// Reads up to `out.size()` bytes; returns how many were read.
    int Read(std::span<std::uint8_t> out);

    void WritePacketUInt16(std::uint16_t value);
    std::uint16_t ReadPacketUInt16();
    void WritePacketUInt32(std::uint32_t value);
    std::uint32_t ReadPacketUInt32();
    /// The big-endian 16-bit value at an absolute offset, or -1 when 2 bytes from there are not
    /// all inside `size`; the position is kept.
    int PeekPacketSize(int offset);

    /// The target holds this buffer's unread content, in reading mode; this one is unchanged.
    void CopyTo(SNBuffer& target) const;
    /// Moves the content from `count` on to the front of the stream (a writing-mode buffer only).
    void DropFront(int count);
    /// "_" and two hex digits for every unread byte.
    std::string DebugContent() const;

    SNBuffer() = default;
    SNBuffer(const SNBuffer&) = delete;
    SNBuffer& operator=(const SNBuffer&) = delete;

private:
    void Reserve(int needed);

    std::mutex _lock;  // guards _counter and Clear
    Tessel::Bytes _array;
    int _length = 0;
    int _position = 0;
    int _counter = 0;
    int _end = 0;
    bool _writing = false;
    std::uint8_t _scratch[4] = {};
};

void DescribeSNBuffer(Tessel::TypeRegistry& types);

}  // namespace Vesk::VeskEngine::Base
