#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/foundation/Bytes.h"
#include "engine/foundation/Error.h"

namespace Tessel {

/// Reads little-endian values from bytes it does not own; the bytes must outlive the reader.
/// Reading past the end raises DataError and leaves the position where it was. A length read from
/// the data is checked against the bytes left before anything is allocated.
class BinaryReader {
public:
    explicit BinaryReader(ByteSpan data) : _data(data) {}

    std::size_t position() const { return _position; }
    std::size_t size() const { return _data.size(); }
    std::size_t remaining() const { return _data.size() - _position; }
    bool AtEnd() const { return _position == _data.size(); }
    /// Moves to an absolute position in 0..size(); beyond that raises IndexError.
    void Seek(std::size_t position);

    /// Any byte other than 0 is true.
    bool ReadBool() { return ReadUInt8() != 0; }
    std::int8_t ReadInt8() { return static_cast<std::int8_t>(ReadUInt8()); }
    std::uint8_t ReadUInt8() { return static_cast<std::uint8_t>(ReadLittle(1)); }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadLittle(2)); }
    std::uint16_t ReadUInt16() { return static_cast<std::uint16_t>(ReadLittle(2)); }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadLittle(4)); }
    std::uint32_t ReadUInt32() { return static_cast<std::uint32_t>(ReadLittle(4)); }
    std::int64_t ReadInt64() { return static_cast<std::int64_t>(ReadLittle(8)); }
    std::uint64_t ReadUInt64() { return ReadLittle(8); }
    float ReadFloat();
    double ReadDouble();

    /// An integer in groups of 7 bits, lowest first, the top bit of a byte set when another
    /// follows; at most 5 bytes, of which the fifth may carry only the top 4 bits.
    std::int32_t Read7BitEncodedInt();
    /// A 7-bit encoded byte count, then that many bytes of UTF-8. Invalid sequences become U+FFFD.
    std::string ReadString();
    /// One character in UTF-8 (an invalid sequence reads as U+FFFD).
    char32_t ReadChar();
    /// Up to `count` characters, fewer at the end of the data; as UTF-8 text.
    std::string ReadChars(std::size_t count);

    /// Up to `count` bytes: fewer (none at the end) when the data ends first.
    Bytes ReadBytes(std::size_t count);
    /// Exactly `count` bytes, or DataError when fewer are left.
    ByteSpan ReadExactly(std::size_t count);

private:
    std::uint64_t ReadLittle(int bytes);
    void Require(std::size_t count) const;

    ByteSpan _data;
    std::size_t _position = 0;
};

/// Appends little-endian values to bytes that it owns; the same encodings BinaryReader reads.
class BinaryWriter {
public:
    const Bytes& bytes() const { return _bytes; }
    /// Hands the bytes over and leaves the writer empty.
    Bytes Take() { return std::move(_bytes); }
    std::size_t size() const { return _bytes.size(); }

    void WriteBool(bool v) { WriteUInt8(v ? 1 : 0); }
    void WriteInt8(std::int8_t v) { WriteLittle(static_cast<std::uint8_t>(v), 1); }
    void WriteUInt8(std::uint8_t v) { WriteLittle(v, 1); }
    void WriteInt16(std::int16_t v) { WriteLittle(static_cast<std::uint16_t>(v), 2); }
    void WriteUInt16(std::uint16_t v) { WriteLittle(v, 2); }
    void WriteInt32(std::int32_t v) { WriteLittle(static_cast<std::uint32_t>(v), 4); }
    void WriteUInt32(std::uint32_t v) { WriteLittle(v, 4); }
    void WriteInt64(std::int64_t v) { WriteLittle(static_cast<std::uint64_t>(v), 8); }
    void WriteUInt64(std::uint64_t v) { WriteLittle(v, 8); }
    void WriteFloat(float v);
    void WriteDouble(double v);

    /// A negative value takes 5 bytes (its 32 bits as unsigned).
    void Write7BitEncodedInt(std::int32_t v);
    /// The byte count (7-bit encoded), then the bytes; the text is taken to be UTF-8 already.
    /// Raises ArgumentError for text beyond 2^31 - 1 bytes.
    void WriteString(std::string_view text);
    /// One character in UTF-8; a value that is no character (a surrogate, beyond U+10FFFF) as U+FFFD.
    void WriteChar(char32_t c);
    void WriteBytes(ByteSpan bytes) { _bytes.insert(_bytes.end(), bytes.begin(), bytes.end()); }

private:
    void WriteLittle(std::uint64_t v, int bytes);

    Bytes _bytes;
};

}  // namespace Tessel
