/*
 * Converts between values and little-endian bytes. Fixed-size reads go through ReadLittle, which
 * checks the bytes left before it moves _position, and floating-point values travel as their bit
 * patterns. Text is decoded by DecodeOne, so invalid UTF-8 is replaced on reading, while
 * WriteString passes its bytes on unchanged. The data carries no type marks, so values must be
 * read in the order and with the widths they were written.
 */
#include "engine/foundation/Binary.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/foundation/Utf8.h"

namespace Tessel {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

/// Decodes one UTF-8 sequence at the start of `bytes` (which is not empty) into `c` and says how
/// many bytes it took. An invalid sequence is U+FFFD and takes its longest beginning that could
/// have been valid, at least one byte, so that decoding always moves on.
bool DecodeOne(ByteSpan bytes, char32_t& c, std::size_t& length) {
    const std::uint8_t lead = bytes[0];
    // Preset to the result for failure, so each `return false` below leaves U+FFFD and the number
    // of bytes accepted so far.
    length = 1;
    c = REPLACEMENT;
    if (lead < 0x80) {
        c = lead;
        return true;
    }
    int more;
    char32_t value;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        // A continuation byte without a lead, or a byte that can start no sequence; it is skipped
        // alone.
        return false;
    }
    for (int i = 1; i <= more; ++i) {
        if (static_cast<std::size_t>(i) >= bytes.size()) return false;
        std::uint8_t b = bytes[i];
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return false;
        value = (value << 6) | (b & 0x3F);
        // Grows only after a byte is accepted. For E2 82 41 it stops at 2: the first two bytes
        // become one U+FFFD, and 41 is read next as "A".
        length = i + 1;
    }
    c = value;
    return true;
}

/// The bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string ValidUtf8(ByteSpan bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        std::size_t length = 0;
        char32_t c;
        if (DecodeOne(bytes, c, length)) {
            out += AsText(bytes.first(length));
        } else {
            AppendUtf8(out, REPLACEMENT);
        }
        bytes = bytes.subspan(length);
    }
    return out;
}

}  // namespace

void BinaryReader::Require(std::size_t count) const {
    // Compares with what is left instead of adding to the position, so a huge count cannot
    // overflow past the check.
    if (count > remaining()) throw DataError("Unable to read beyond the end of the stream.");
}

void BinaryReader::Seek(std::size_t position) {
    if (position > _data.size()) throw IndexError("position " + std::to_string(position) + " is beyond the data");
    _position = position;
}

std::uint64_t BinaryReader::ReadLittle(int bytes) {
    Require(bytes);
    std::uint64_t v = 0;
    // The first byte is the lowest: 34 12 gives 0x1234. The cast comes before the shift because an
    // int could not hold shifts of up to 56.
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(_data[_position + i]) << (8 * i);
    _position += bytes;
    return v;
}

float BinaryReader::ReadFloat() {
    return std::bit_cast<float>(ReadUInt32());
}

double BinaryReader::ReadDouble() {
    return std::bit_cast<double>(ReadUInt64());
}

std::int32_t BinaryReader::Read7BitEncodedInt() {
    const std::size_t start = _position;
    try {
        std::uint32_t result = 0;
        // Takes up to four bytes of 7 bits each: AC 02 gives 0x2C + (2 << 7) = 300.
        for (int shift = 0; shift < 28; shift += 7) {
            std::uint8_t b = ReadUInt8();
            result |= static_cast<std::uint32_t>(b & 0x7F) << shift;
            if (b < 0x80) return static_cast<std::int32_t>(result);
        }
        std::uint8_t b = ReadUInt8();
        // Only 4 of the 32 bits are left for the fifth byte; this also refuses one that announces
        // a sixth.
        if (b > 0x0F) throw DataError("Too many bytes in what should have been a 7-bit encoded Int32.");
        return static_cast<std::int32_t>(result | static_cast<std::uint32_t>(b) << 28);
    } catch (const DataError&) {
        // Each byte read has already moved the position, so a failure partway must put it back.
        _position = start;
        throw;
    }
}

std::string BinaryReader::ReadString() {
    const std::size_t start = _position;
    std::int32_t length = Read7BitEncodedInt();
    // Five bytes can set the top bit, which makes the length negative.
    if (length < 0) {
        _position = start;
        throw DataError("BinaryReader encountered an invalid string length of " + std::to_string(length) +
                        " characters.");
    }
    if (static_cast<std::size_t>(length) > remaining()) {
        _position = start;
        Require(length);
    }
    return ValidUtf8(ReadExactly(length));
}

char32_t BinaryReader::ReadChar() {
    Require(1);
    std::size_t length = 0;
    char32_t c;
    // The result can be ignored: on failure `c` is already U+FFFD and `length` covers the bytes to
    // skip.
    DecodeOne(_data.subspan(_position), c, length);
    _position += length;
    return c;
}

std::string BinaryReader::ReadChars(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count && !AtEnd(); ++i) AppendUtf8(out, ReadChar());
    return out;
}

Bytes BinaryReader::ReadBytes(std::size_t count) {
    // Cutting the count to what is left means ReadExactly cannot raise here.
    ByteSpan taken = ReadExactly(std::min(count, remaining()));
    return Bytes(taken.begin(), taken.end());
}

// Returns a view into the reader's data, not a copy, so it is valid only as long as those bytes
// are.
ByteSpan BinaryReader::ReadExactly(std::size_t count) {
    Require(count);
    ByteSpan taken = _data.subspan(_position, count);
    _position += count;
    return taken;
}

void BinaryWriter::WriteLittle(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) _bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BinaryWriter::WriteFloat(float v) {
    WriteUInt32(std::bit_cast<std::uint32_t>(v));
}

void BinaryWriter::WriteDouble(double v) {
    WriteUInt64(std::bit_cast<std::uint64_t>(v));
}

void BinaryWriter::Write7BitEncodedInt(std::int32_t v) {
    // Unsigned, so that the shift brings in zeros and the loop ends for negative values too: -1
    // becomes FF FF FF FF 0F.
    auto rest = static_cast<std::uint32_t>(v);
    while (rest >= 0x80) {
        // The cast keeps the low 7 bits plus the marker: 300 writes AC, then leaves 2 as the last
        // byte.
        _bytes.push_back(static_cast<std::uint8_t>(rest | 0x80));
        rest >>= 7;
    }
    _bytes.push_back(static_cast<std::uint8_t>(rest));
}

void BinaryWriter::WriteString(std::string_view text) {
    // Beyond this limit the cast below could turn the count negative, which ReadString refuses.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ArgumentError("a string of " + std::to_string(text.size()) + " bytes is too long to write");
    Write7BitEncodedInt(static_cast<std::int32_t>(text.size()));
    WriteBytes(AsBytes(text));
}

void BinaryWriter::WriteChar(char32_t c) {
    std::string text;
    AppendUtf8(text, c);
    WriteBytes(AsBytes(text));
}

}  // namespace Tessel
