#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/Bytes.h"
#include "net/SNPacketData.h"

namespace Vesk::VeskEngine::Base {

/// The server's side of the game protocol, for stand-in servers: reads what a client sends (the
/// opening bytes, then client frames) and writes server frames. Written apart from the client's
/// codec so that each checks the other.
class GameServerCodec {
public:
    struct ClientPacket {
        std::uint16_t sequence = 0;
        std::uint8_t sectionId = 0;
        std::uint8_t methodId = 0;
        Tessel::Bytes body;
    };

    explicit GameServerCodec(const SNWire::Table& table = SNWire::ScrambleTable()) : _table(table) {}

    /// Takes bytes as they arrive from one client. Raises Tessel::DataError when the connection
    /// does not open with 01 02 or a frame is too short for a client packet.
    void Feed(Tessel::ByteSpan bytes);
    /// The next whole client packet, in arrival order.
    std::optional<ClientPacket> Next();
    bool opened() const { return _opened; }

    /// One server frame: length, section, method, flag, data scrambled (and deflated first when
    /// `compress`). Raises Tessel::ArgumentError when it does not fit the length field.
    Tessel::Bytes EncodeFrame(std::uint8_t sectionId, std::uint8_t methodId, Tessel::ByteSpan body,
                              bool compress = false) const;

private:
    const SNWire::Table& _table;
    Tessel::Bytes _pending;
    std::vector<ClientPacket> _ready;
    std::size_t _readyHead = 0;
    bool _opened = false;
};

}  // namespace Vesk::VeskEngine::Base
