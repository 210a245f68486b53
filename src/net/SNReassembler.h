#pragma once

#include <functional>

#include "engine/foundation/Bytes.h"
#include "net/SNBuffer.h"

namespace Vesk::VeskEngine::Base {

/// Cuts a received byte stream into frames (a 2-byte big-endian length and that many bytes). Each
/// whole frame is handed on as a pooled buffer in reading mode, positioned after its length field.
/// When a chunk ends exactly on a frame boundary its buffer is handed on itself; a frame followed
/// by more bytes is copied out. Bytes already handed on are dropped, so the buffer never holds
/// more than one chunk and one partial frame. One thread at a time.
class SNReassembler {
public:
    using Sink = std::function<void(SNBufferPtr packet)>;

    explicit SNReassembler(Sink sink) : _sink(std::move(sink)) {}
    ~SNReassembler() { Reset(); }
    SNReassembler(const SNReassembler&) = delete;
    SNReassembler& operator=(const SNReassembler&) = delete;

    void Process(Tessel::ByteSpan chunk);
    /// Drops a partial frame.
    void Reset();
    /// Bytes held for a frame that has not fully arrived.
    int pending() const { return _buffer ? _buffer->size() - _offset : 0; }
    int capacity() const { return _buffer ? _buffer->capacity() : 0; }

private:
    Sink _sink;
    SNBufferPtr _buffer;
    int _expected = -1;  // the length field of the frame at _offset, -1 until read
    int _offset = 0;
};

}  // namespace Vesk::VeskEngine::Base
