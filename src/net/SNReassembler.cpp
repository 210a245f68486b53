#include "net/SNReassembler.h"

namespace Vesk::VeskEngine::Base {

void SNReassembler::Reset() {
    if (_buffer) _buffer->Recycle();
    _buffer.reset();
    _expected = -1;
    _offset = 0;
}

void SNReassembler::Process(Tessel::ByteSpan chunk) {
    if (chunk.empty()) return;
    if (!_buffer) {
        _buffer = SNBuffer::Create();
        _buffer->BeginWriting(false);
        _expected = -1;
        _offset = 0;
    } else {
        _buffer->BeginWriting(true);
    }
    _buffer->Write(chunk);

    int available = _buffer->size() - _offset;
    while (available >= SNBuffer::PACKET_HEADSIZE_LEN) {
        if (_expected < 0) _expected = _buffer->PeekPacketSize(_offset);
        const int frame = _expected + SNBuffer::PACKET_HEADSIZE_LEN;
        if (available == frame) {
            // Exactly one whole frame is left: hand the buffer itself on.
            SNBufferPtr packet = std::move(_buffer);
            packet->BeginReading(_offset + SNBuffer::PACKET_HEADSIZE_LEN);
            _buffer.reset();
            _expected = -1;
            _offset = 0;
            _sink(std::move(packet));
            return;
        }
        if (available < frame) break;
        SNBufferPtr copy = SNBuffer::Create();
        copy->BeginWriting(false);
        copy->Write(_buffer->buffer().subspan(static_cast<std::size_t>(_offset), static_cast<std::size_t>(frame)));
        copy->BeginReading(SNBuffer::PACKET_HEADSIZE_LEN);
        _offset += frame;
        available -= frame;
        _expected = -1;
        _sink(std::move(copy));
    }
    // What was handed on is dropped, so that a stream that never ends on a boundary stays small.
    if (_offset > 0) {
        _buffer->DropFront(_offset);
        _offset = 0;
    }
}

}  // namespace Vesk::VeskEngine::Base
