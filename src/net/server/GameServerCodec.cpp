/*
 * Rebuilds client packets from a byte stream cut at any point and writes server frames. Feed
 * collects bytes, checks the opening once, and queues each whole frame unscrambled for Next to
 * hand out in order. EncodeFrame uses only its arguments and the table, so it works apart from the
 * reading state.
 */
#include "net/server/GameServerCodec.h"

#include <zlib.h>

#include "engine/foundation/Error.h"

namespace Vesk::VeskEngine::Base {

void GameServerCodec::Feed(Tessel::ByteSpan bytes) {
    _pending.insert(_pending.end(), bytes.begin(), bytes.end());
    std::size_t at = 0;
    if (!_opened) {
        if (_pending.size() < 2) return;
        if (_pending[0] != 0x01 || _pending[1] != 0x02) throw Tessel::DataError("the client did not open with 01 02");
        _opened = true;
        at = 2;
    }
    while (_pending.size() - at >= 2) {
        // Big-endian length of what follows it: 2 bytes of sequence, then section, method and
        // body. A length of 6 means a 2-byte body and moves `at` by 8; an incomplete frame waits
        // for the next Feed.
        const std::size_t length = (std::size_t{_pending[at]} << 8) | _pending[at + 1];
        if (_pending.size() - at - 2 < length) break;
        if (length < 4) throw Tessel::DataError("a client frame of " + std::to_string(length) + " bytes");
        const std::uint8_t* p = _pending.data() + at + 2;
        ClientPacket packet;
        packet.sequence = static_cast<std::uint16_t>((p[0] << 8) | p[1]);
        packet.sectionId = p[2];
        packet.methodId = p[3];
        packet.body.assign(p + 4, p + length);
        // The sequence picks the start in the table: 300 begins at entry 44 and wraps after 255.
        for (std::size_t i = 0; i < packet.body.size(); ++i) packet.body[i] ^= _table[(packet.sequence + i) % 256];
        _ready.push_back(std::move(packet));
        at += 2 + length;
    }
    _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<GameServerCodec::ClientPacket> GameServerCodec::Next() {
    if (_readyHead == _ready.size()) return std::nullopt;
    ClientPacket packet = std::move(_ready[_readyHead++]);
    // Cleared only once all are taken, which saves shifting the rest on every call.
    if (_readyHead == _ready.size()) {
        _ready.clear();
        _readyHead = 0;
    }
    return packet;
}

Tessel::Bytes GameServerCodec::EncodeFrame(std::uint8_t sectionId, std::uint8_t methodId, Tessel::ByteSpan body,
                                           bool compress) const {
    Tessel::Bytes data(body.begin(), body.end());
    if (compress) {
        uLongf size = compressBound(static_cast<uLong>(body.size()));
        data.resize(size);
        if (compress2(data.data(), &size, body.data(), static_cast<uLong>(body.size()), Z_BEST_SPEED) != Z_OK)
            throw Tessel::Error("deflate failed");
        data.resize(size);
    }
    // Counts section, method and flag but not itself, so at most 65532 data bytes fit, measured
    // after deflating.
    const std::size_t length = 3 + data.size();
    if (length > 65535) throw Tessel::ArgumentError("a server packet of " + std::to_string(length) + " bytes");
    Tessel::Bytes frame;
    frame.reserve(2 + length);
    frame.push_back(static_cast<std::uint8_t>(length >> 8));
    frame.push_back(static_cast<std::uint8_t>(length & 0xFF));
    frame.push_back(sectionId);
    frame.push_back(methodId);
    frame.push_back(compress ? 1 : 0);
    // Section 2, method 5 starts at entry 37.
    const unsigned start = sectionId * 16u + methodId;
    for (std::size_t i = 0; i < data.size(); ++i) frame.push_back(data[i] ^ _table[(start + i) % 256]);
    return frame;
}

}  // namespace Vesk::VeskEngine::Base
