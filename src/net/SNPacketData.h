#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/foundation/Bytes.h"
#include "net/SNBuffer.h"

namespace Vesk::VeskEngine::Base {

/// The game server's packet layout, both directions. Every frame is a 2-byte big-endian length and
/// that many bytes.
///
///   client packet: sequence (2, big-endian), section id (1), method id (1), body scrambled from
///                  table index sequence mod 256, one index per byte
///   server packet: section id (1), method id (1), compressed flag (1), data scrambled from table
///                  index (section * 16 + method) mod 256; compressed data is one zlib stream
///
/// A connection opens with the two raw bytes 01 02. The scramble table is the setting
/// `packetScrambleTable`; both ends must hold the same one.
struct SNWire {
    static constexpr std::uint8_t OPENING[2] = {0x01, 0x02};
    /// The longest client body that fits the length field.
    static constexpr int MAX_CLIENT_BODY = 65535 - 4;
    /// The most that one compressed server packet may inflate to.
    static constexpr std::size_t MAX_INFLATED = 16u << 20;

    using Table = std::array<std::uint8_t, 256>;
    /// The table of the settings, read once; raises Tessel::Error when it is not 256 bytes.
    static const Table& ScrambleTable();
    /// XORs bytes in place with the table from `start`, one index per byte, wrapping after 255.
    static void Scramble(std::span<std::uint8_t> bytes, unsigned start, const Table& table = ScrambleTable());
    /// Inflates one whole zlib stream; none with the reason in `error` on failure.
    static std::optional<Tessel::Bytes> Inflate(Tessel::ByteSpan data, std::string& error);
};

/// One client's codec: turns (body, section, method) into a client frame with the next sequence
/// number, and a received server packet back into its body and ids. Main thread only.
class SNPacketData {
public:
    /// 100, 101, ... 65535, then 100 again.
    std::uint16_t GenUnique();

    /// A pooled buffer holding the whole frame, in reading mode at 0 (count 1); null, with an error
    /// line and no sequence number used, for a body too long for one frame.
    SNBufferPtr GenC2SPacket(Tessel::ByteSpan body, std::uint8_t sectionId, std::uint8_t methodId);

    /// Decodes the unread content of a packet (after its length field). The body, or none with an
    /// error line: ids 0 for a packet under 3 bytes, the packet's ids for data that do not inflate.
    std::optional<Tessel::Bytes> ProcessS2CPacket(SNBuffer& packet, std::uint8_t& sectionId, std::uint8_t& methodId);

    int lastUnique() const { return _uniq; }

private:
    int _uniq = 99;
};

}  // namespace Vesk::VeskEngine::Base
