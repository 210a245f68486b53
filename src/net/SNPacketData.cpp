/*
 * Builds client frames and decodes server packets, with the scrambling and inflating both rely on.
 * Outgoing bodies are scrambled while being copied into a pooled buffer, starting at a table index
 * taken from the sequence number. Incoming data is unscrambled first, from an index made of its
 * two ids, and then inflated if flagged. Failures are logged here and reach the caller as null or
 * an empty optional, except a bad table setting, which throws.
 */
#include "net/SNPacketData.h"

#include <zlib.h>

#include "engine/foundation/Settings.h"
#include "net/NetLog.h"

namespace Vesk::VeskEngine::Base {

// If the setting is rejected, the static stays uninitialised and the next call reads it again.
const SNWire::Table& SNWire::ScrambleTable() {
    static const Table table = [] {
        const std::vector<int> values = Tessel::Settings::Instance().GetIntList("packetScrambleTable");
        if (values.size() != 256) throw Tessel::Error("packetScrambleTable must hold 256 numbers");
        Table t{};
        for (std::size_t i = 0; i < 256; ++i) {
            if (values[i] < 0 || values[i] > 255) throw Tessel::Error("packetScrambleTable holds a number over 255");
            t[i] = static_cast<std::uint8_t>(values[i]);
        }
        return t;
    }();
    return table;
}

void SNWire::Scramble(std::span<std::uint8_t> bytes, unsigned start, const Table& table) {
    // The 8-bit index does the wrapping: a start of 300 begins at 44. XOR undoes itself, so the
    // same call scrambles and unscrambles.
    std::uint8_t index = static_cast<std::uint8_t>(start);
    for (std::uint8_t& b : bytes) b ^= table[index++];
}

std::optional<Tessel::Bytes> SNWire::Inflate(Tessel::ByteSpan data, std::string& error) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "inflate could not start";
        return std::nullopt;
    }
    Tessel::Bytes out(std::max<std::size_t>(data.size() * 4, 256));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (true) {
        // Recomputed on each pass because resize may have moved the output; total_out is what has
        // been produced so far.
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        status = inflate(&z, Z_FINISH);
        if (status == Z_STREAM_END) break;
        // Only a full output buffer is a reason to grow. With room left, the same statuses mean
        // that the input ended early.
        if ((status == Z_OK || status == Z_BUF_ERROR) && z.avail_out == 0) {
            if (out.size() >= MAX_INFLATED) {
                error = "inflated data exceed " + std::to_string(MAX_INFLATED) + " bytes";
                break;
            }
            out.resize(std::min(out.size() * 2, MAX_INFLATED));
            continue;
        }
        error = z.msg
                    ? z.msg
                    : (status == Z_OK || status == Z_BUF_ERROR ? "the stream is cut short" : "the stream is not valid");
        break;
    }
    const std::size_t produced = z.total_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

std::uint16_t SNPacketData::GenUnique() {
    // Resetting to 99 makes the increment give 100, the same as the first number.
    if (_uniq >= 65535) _uniq = 99;
    return static_cast<std::uint16_t>(++_uniq);
}

SNBufferPtr SNPacketData::GenC2SPacket(Tessel::ByteSpan body, std::uint8_t sectionId, std::uint8_t methodId) {
    if (body.size() > static_cast<std::size_t>(SNWire::MAX_CLIENT_BODY)) {
        NetLog::Error("send packet({0}-{1}) body of {2} bytes is over {3}, dropped",
                      {sectionId, methodId, body.size(), SNWire::MAX_CLIENT_BODY});
        return nullptr;
    }
    // Fetched first, so that a throw for a bad table takes no buffer and uses no sequence number.
    const SNWire::Table& table = SNWire::ScrambleTable();
    SNBufferPtr buffer = SNBuffer::Create();
    buffer->BeginPacket();
    const std::uint16_t seq = GenUnique();
    buffer->WritePacketUInt16(seq);
    buffer->Write(sectionId);
    buffer->Write(methodId);
    std::span<std::uint8_t> scrambled = buffer->WriteSpan(static_cast<int>(body.size()));
    std::uint8_t index = static_cast<std::uint8_t>(seq & 0xFF);
    // Writes into the frame and leaves the caller's body unchanged. With sequence 100 and a 3-byte
    // body, the frame starts 00 07 00 64 and the body uses table entries 100 to 102.
    for (std::size_t i = 0; i < body.size(); ++i) scrambled[i] = body[i] ^ table[index++];
    buffer->EndPacket();
    return buffer;
}

std::optional<Tessel::Bytes> SNPacketData::ProcessS2CPacket(SNBuffer& packet, std::uint8_t& sectionId,
                                                            std::uint8_t& methodId) {
    if (packet.size() < 3) {
        NetLog::Error("recevie packet not correct {0}({1})", {packet.DebugContent(), packet.size()});
        sectionId = 0;
        methodId = 0;
        return std::nullopt;
    }
    sectionId = static_cast<std::uint8_t>(packet.ReadByte());
    methodId = static_cast<std::uint8_t>(packet.ReadByte());
    const int flag = packet.ReadByte();
    // After the three header reads, size() is just the data's length, which may be 0.
    Tessel::Bytes data(static_cast<std::size_t>(packet.size()));
    packet.Read(data);
    // Section 2 and method 5 start at index 37. This must come before inflating, since the zlib
    // stream itself is scrambled.
    SNWire::Scramble(data, sectionId * 16u + methodId);
    if (flag == 0) return data;
    std::string error;
    std::optional<Tessel::Bytes> inflated = SNWire::Inflate(data, error);
    if (!inflated) NetLog::Error("packet({0}-{1}) uncompress buffer error: {2}", {sectionId, methodId, error});
    return inflated;
}

}  // namespace Vesk::VeskEngine::Base
