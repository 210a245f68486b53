/*
 * Moves packet bytes through reused streams. A buffer leaves the pool through Create, is filled
 * after one of the BeginWriting or BeginPacket calls, is turned to reading by the matching End
 * call, and goes back through Recycle. The three marks share the work: _position is where the next
 * read or write happens, _end is where the content stopped when writing ended, and _length is how
 * far the array has been written. _length never passes the array's size, and rewinding for a new
 * write doesn't lower it.
 */
#include "net/SNBuffer.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/Format.h"
#include "engine/reflect/ClassBuilder.h"
#include "net/NetLog.h"

namespace Vesk::VeskEngine::Base {

namespace {

constexpr int kStreamKeepLimit = 1024;  // a recycled stream larger than this is let go
// Only holds the room; EndPacket writes the real length over it.
constexpr std::uint16_t kPacketHeadPlaceholder = 0;

struct Pool {
    std::mutex lock;
    SNList<SNBufferPtr> free;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

// The pool's lock is released before the buffer's is taken. Recycle takes them in the order
// buffer, then pool, so holding both here in the opposite order could deadlock.
SNBufferPtr SNBuffer::Create() {
    Pool& pool = ThePool();
    SNBufferPtr buffer;
    if (pool.free.size() > 0) {
        std::lock_guard guard(pool.lock);
        buffer = pool.free.Pop();
    }
    // Pop gives null when another thread took the last buffer after the size check, so this covers
    // that case as well as an empty pool.
    if (!buffer) buffer = std::make_shared<SNBuffer>();
    std::lock_guard guard(buffer->_lock);
    buffer->_counter = 1;
    return buffer;
}

bool SNBuffer::Recycle() {
    std::lock_guard guard(_lock);
    if (_counter <= 0) {
        NetLog::Error("[SN] Recycle of a buffer that is already pooled, refused");
        return false;
    }
    if (--_counter > 0) return false;
    Pool& pool = ThePool();
    std::lock_guard poolGuard(pool.lock);
    // The variant without a lock is needed because this method already holds _lock, and std::mutex
    // can't be locked twice by one thread.
    ClearNotThreadSafe();
    // shared_from_this needs a buffer owned by a shared_ptr, as those from Create are.
    pool.free.Add(shared_from_this());
    return true;
}

void SNBuffer::MarkAsUsed() {
    std::lock_guard guard(_lock);
    ++_counter;
}

// The const_cast is there because _lock isn't mutable, yet a const reader must lock it.
int SNBuffer::useCount() const {
    std::lock_guard guard(const_cast<std::mutex&>(_lock));
    return _counter;
}

// Also sets the use count to 0 without pooling the buffer.
void SNBuffer::Clear() {
    std::lock_guard guard(_lock);
    ClearNotThreadSafe();
}

void SNBuffer::ClearNotThreadSafe() {
    _end = 0;
    _counter = 0;
    if (capacity() > kStreamKeepLimit) {
        // Swapping with an empty array frees the storage, and _length must then drop to 0 with it.
        // An array of exactly 1024 bytes is kept, along with its _length.
        Tessel::Bytes().swap(_array);
        _length = 0;
    }
    _position = 0;
    _writing = true;
}

// Each element loses one use, and null entries are skipped in this and the three overloads below.
void SNBuffer::Recycle(SNQueue<SNBufferPtr>& queue) {
    SNBufferPtr buffer;
    while (queue.TryDequeue(buffer))
        if (buffer) buffer->Recycle();
}

void SNBuffer::Recycle(SNQueue<Datagram>& queue) {
    Datagram d;
    while (queue.TryDequeue(d))
        if (d.buffer) d.buffer->Recycle();
}

void SNBuffer::Recycle(SNList<SNBufferPtr>& list) {
    for (const auto& buffer : list)
        if (buffer) buffer->Recycle();
    list.Clear();
}

void SNBuffer::Recycle(SNList<Datagram>& list) {
    for (const auto& datagram : list)
        if (datagram.buffer) datagram.buffer->Recycle();
    list.Clear();
}

void SNBuffer::ReleaseUnusedMemory() {
    Pool& pool = ThePool();
    std::lock_guard guard(pool.lock);
    pool.free.Release();
}

// Reads the list's atomic count without the pool's lock, so the number may be out of date by the
// time it is used.
int SNBuffer::recycleQueue() {
    return ThePool().free.size();
}

Tessel::ByteSpan SNBuffer::unread() const {
    if (_writing) return {};
    const int end = std::min(_end, _length);
    if (_position >= end) return {};
    return {_array.data() + _position, static_cast<std::size_t>(end - _position)};
}

// Clamps to the bytes ever written: with a _length of 10, 15 becomes 10 and -3 becomes 0. In
// writing mode this also moves the end of the content.
void SNBuffer::set_position(int position) {
    _position = std::clamp(position, 0, _length);
}

// Appending to a buffer in reading mode still rewinds to 0; only one already in writing mode keeps
// its position.
SNBuffer& SNBuffer::BeginWriting(bool append) {
    if (!append || !_writing) {
        _position = 0;
        _end = 0;
    }
    _writing = true;
    return *this;
}

SNBuffer& SNBuffer::BeginWriting(int startOffset) {
    startOffset = std::max(startOffset, 0);
    if (_position != startOffset) {
        if (_length < startOffset) {
            Reserve(startOffset);
            // Only bytes never written are zeroed: with a _length of 3 and an offset of 8, bytes 3
            // to 7 are filled and _length becomes 8. Bytes below the old _length keep their
            // content.
            std::fill(_array.begin() + _length, _array.begin() + startOffset, 0);
            _length = startOffset;
        }
        _position = startOffset;
    }
    _end = startOffset;
    _writing = true;
    return *this;
}

// A second call changes nothing and returns the same end, since the marks move only when leaving
// writing mode.
int SNBuffer::EndWriting() {
    if (_writing) {
        _end = _position;
        _position = 0;
        _writing = false;
    }
    return _end;
}

SNBuffer& SNBuffer::BeginReading() {
    if (_writing) {
        _end = _position;
        _position = 0;
        _writing = false;
    }
    return *this;
}

SNBuffer& SNBuffer::BeginReading(int startOffset) {
    if (_writing) {
        _end = _position;
        _writing = false;
    }
    set_position(startOffset);
    return *this;
}

SNBuffer& SNBuffer::BeginPacket() {
    BeginWriting(false);
    WritePacketUInt16(kPacketHeadPlaceholder);
    return *this;
}

// The mode changes last because WritePacketUInt16 asserts writing mode. With 5 bytes after the
// placeholder, the position is 7, the field gets 00 05, and 7 is returned.
int SNBuffer::EndPacket() {
    if (_writing) {
        _end = _position;
        _position = 0;
        WritePacketUInt16(static_cast<std::uint16_t>(_end - PACKET_HEADSIZE_LEN));
        _position = 0;
        _writing = false;
    }
    return _end;
}

// Growing may move the array, so pointers and spans taken from it earlier must not be used
// afterwards. For example, 300 bytes needed at a capacity of 256 gives 512.
void SNBuffer::Reserve(int needed) {
    if (needed <= capacity()) return;
    // Grows like a memory stream: at least 256 bytes, at least double.
    const int grown = std::max({needed, 256, capacity() * 2});
    _array.resize(static_cast<std::size_t>(grown));
}

void SNBuffer::Write(std::uint8_t value) {
    Reserve(_position + 1);
    _array[static_cast<std::size_t>(_position++)] = value;
    _length = std::max(_length, _position);
}

// The source must not lie in this buffer's own array, because Reserve may move that before the
// copy.
void SNBuffer::Write(Tessel::ByteSpan bytes) {
    if (bytes.empty()) return;
    const int n = static_cast<int>(bytes.size());
    Reserve(_position + n);
    std::memcpy(_array.data() + _position, bytes.data(), bytes.size());
    _position += n;
    _length = std::max(_length, _position);
}

// Fill the span before the next write, which may move the array. It can still show bytes from
// earlier use, so every byte needs a value.
std::span<std::uint8_t> SNBuffer::WriteSpan(int count) {
    count = std::max(count, 0);
    Reserve(_position + count);
    std::span<std::uint8_t> out(_array.data() + _position, static_cast<std::size_t>(count));
    _position += count;
    _length = std::max(_length, _position);
    return out;
}

int SNBuffer::ReadByte() {
    if (_position >= _length) return -1;
    return _array[static_cast<std::size_t>(_position++)];
}

// The clamp turns a read at the end of the stream into 0 bytes and keeps the position where it is.
int SNBuffer::Read(std::span<std::uint8_t> out) {
    const int n = std::clamp(_length - _position, 0, static_cast<int>(out.size()));
    if (n > 0) std::memcpy(out.data(), _array.data() + _position, static_cast<std::size_t>(n));
    _position += n;
    return n;
}

void SNBuffer::WritePacketUInt16(std::uint16_t value) {
    NetLog::Assert(_writing);
    _scratch[0] = static_cast<std::uint8_t>(value >> 8);
    _scratch[1] = static_cast<std::uint8_t>(value & 0xFF);
    Write(Tessel::ByteSpan(_scratch, 2));
}

std::uint16_t SNBuffer::ReadPacketUInt16() {
    Read(std::span<std::uint8_t>(_scratch, 2));
    return static_cast<std::uint16_t>((_scratch[0] << 8) | _scratch[1]);
}

void SNBuffer::WritePacketUInt32(std::uint32_t value) {
    NetLog::Assert(_writing);
    // Shifts by 24, 16, 8 and 0, so 0x01020304 is written as 01 02 03 04.
    for (int i = 0; i < 4; ++i) _scratch[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    Write(Tessel::ByteSpan(_scratch, 4));
}

std::uint32_t SNBuffer::ReadPacketUInt32() {
    NetLog::Assert(!_writing);
    Read(std::span<std::uint8_t>(_scratch, 4));
    return (std::uint32_t{_scratch[0]} << 24) | (std::uint32_t{_scratch[1]} << 16) | (std::uint32_t{_scratch[2]} << 8) |
           std::uint32_t{_scratch[3]};
}

// In writing mode size() is the position, so a field that has only half arrived gives -1. The
// value doesn't count the field itself: 00 05 gives 5 for a frame of 7 bytes.
int SNBuffer::PeekPacketSize(int offset) {
    if (offset < 0 || offset + 2 > size() || offset + 2 > _length) return -1;
    return (_array[static_cast<std::size_t>(offset)] << 8) | _array[static_cast<std::size_t>(offset) + 1];
}

// The target must be another buffer, as it is rewound before this one's size is read. With nothing
// to copy, it ends up empty and in reading mode.
void SNBuffer::CopyTo(SNBuffer& target) const {
    target.BeginWriting(false);
    const int n = std::min(size(), _length - _position);
    if (n >= 1) target.Write(Tessel::ByteSpan(_array.data() + _position, static_cast<std::size_t>(n)));
    target.EndWriting();
}

void SNBuffer::DropFront(int count) {
    count = std::clamp(count, 0, _length);
    if (count == 0) return;
    // memmove, since the two ranges can overlap. Dropping 4 of 10 written bytes moves bytes 4 to 9
    // to the front and takes a position of 10 to 6.
    std::memmove(_array.data(), _array.data() + count, static_cast<std::size_t>(_length - count));
    _length -= count;
    _position = std::max(_position - count, 0);
    _end = std::max(_end - count, 0);
}

// The bytes 0A FF give "_0a_ff", hence three characters reserved per byte. The position isn't
// moved.
std::string SNBuffer::DebugContent() const {
    if (size() < 1) return {};
    NetLog::Assert(_end == _length);
    std::string text;
    text.reserve(3 * static_cast<std::size_t>(size()));
    static constexpr char hex[] = "0123456789abcdef";
    for (int i = _position; i < std::min(_end, _length); ++i) {
        const std::uint8_t b = _array[static_cast<std::size_t>(i)];
        text += '_';
        text += hex[b >> 4];
        text += hex[b & 0xF];
    }
    return text;
}

// The cast picks one Recycle overload; the lambdas for BeginWriting and BeginPacket drop the
// returned reference.
void DescribeSNBuffer(Tessel::TypeRegistry& types) {
    // Scripts build a frame by hand for SendDirectData: BeginPacket, writes, EndPacket.
    types.Class<SNBuffer>("Vesk.VeskEngine.Base.SNBuffer")
        .Function<&SNBuffer::Create>("Create")
        .Function<&SNBuffer::ReleaseUnusedMemory>("ReleaseUnusedMemory")
        .StaticProperty<&SNBuffer::recycleQueue>("recycleQueue")
        .Method<static_cast<bool (SNBuffer::*)()>(&SNBuffer::Recycle)>("Recycle")
        .Method<&SNBuffer::MarkAsUsed>("MarkAsUsed")
        .Method<&SNBuffer::Clear>("Clear")
        .Property<&SNBuffer::size>("size")
        .Property<&SNBuffer::position, &SNBuffer::set_position>("position")
        .Method<[](SNBuffer& self, bool append) { self.BeginWriting(append); }>("BeginWriting")
        .Method<&SNBuffer::EndWriting>("EndWriting")
        .Method<[](SNBuffer& self) { self.BeginPacket(); }>("BeginPacket")
        .Method<&SNBuffer::EndPacket>("EndPacket")
        .Method<[](SNBuffer& self, std::string_view bytes) { self.Write(Tessel::AsBytes(bytes)); }>("Write")
        .Method<&SNBuffer::WritePacketUInt16>("WritePacketUInt16")
        .Method<&SNBuffer::WritePacketUInt32>("WritePacketUInt32")
        .Method<[](SNBuffer& self, int offset) { return self.PeekPacketSize(offset); }>("PeekPacketSize")
        .Method<&SNBuffer::DebugContent>("DebugContent");
}

}  // namespace Vesk::VeskEngine::Base
