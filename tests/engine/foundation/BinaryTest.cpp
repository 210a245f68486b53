/*
 * Checks the byte layout that BinaryWriter produces and how BinaryReader takes it apart again.
 * Values are little-endian, and strings are UTF-8 behind a length in groups of seven bits. The
 * reader moves through the data by position, so reads must mirror the order of the writes.
 * Malformed structure raises an error and leaves the position alone, while malformed UTF-8 is read
 * with replacement characters.
 */
#include "engine/foundation/Binary.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace Tessel {
namespace {

// Takes ints so that numbers and characters can be mixed in one list. Each is narrowed to a byte
// without a check, so values belong in 0 to 255.
Bytes Hex(std::initializer_list<int> values) {
    return Bytes(values.begin(), values.end());
}

TEST(Binary, WritesLittleEndianValuesAndReadsThemBack) {
    BinaryWriter w;
    w.WriteBool(true);
    w.WriteInt8(-2);
    w.WriteUInt16(0x1234);
    w.WriteInt32(-2);
    w.WriteUInt32(0xA1B2C3D4);
    w.WriteInt64(std::numeric_limits<std::int64_t>::min());
    w.WriteFloat(1.5f);
    w.WriteDouble(-0.1);
    w.WriteString("héllo");
    w.WriteChar(U'中');
    // Twelve bytes cover the first five values: 1 + 1 + 2 + 4 + 4. The bytes are compared here
    // because Take below leaves the writer empty.
    EXPECT_EQ(Bytes(w.bytes().begin(), w.bytes().begin() + 12),
              Hex({0x01, 0xFE, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1}));

    Bytes data = w.Take();
    BinaryReader r(data);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadInt8(), -2);
    EXPECT_EQ(r.ReadUInt16(), 0x1234);
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadUInt32(), 0xA1B2C3D4);
    EXPECT_EQ(r.ReadInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(r.ReadFloat(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -0.1);
    EXPECT_EQ(r.ReadString(), "héllo");
    EXPECT_EQ(r.ReadChar(), U'中');
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(w.size(), 0u);
}

// Seven bits go into each byte, lowest first, with 0x80 set while more follow. 300 is 2 * 128 +
// 44, so it becomes 0x2C | 0x80 = 0xAC and then 0x02. A negative value is written as its 32
// unsigned bits: -1 fills four bytes and puts the last four bits, 0x0F, into a fifth.
TEST(Binary, SevenBitIntegers) {
    const struct {
        std::int32_t value;
        Bytes encoded;
    } cases[] = {
        {0, Hex({0x00})},
        {127, Hex({0x7F})},
        {128, Hex({0x80, 0x01})},
        {300, Hex({0xAC, 0x02})},
        {std::numeric_limits<std::int32_t>::max(), Hex({0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
        {-1, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
    };
    for (const auto& c : cases) {
        BinaryWriter w;
        w.Write7BitEncodedInt(c.value);
        EXPECT_EQ(w.bytes(), c.encoded) << c.value;
        BinaryReader r(c.encoded);
        EXPECT_EQ(r.Read7BitEncodedInt(), c.value);
        EXPECT_TRUE(r.AtEnd());
    }
}

// Four bytes carry 28 bits, so a fifth may add just four more; 0x10 there would be bit 32. Lengths
// are also checked against the data that remains, so five bytes claiming a huge string cannot
// cause a huge allocation.
TEST(Binary, RefusesMalformedData) {
    const struct {
        Bytes data;
        const char* what;
    } cases[] = {
        {Hex({0x80, 0x80, 0x80, 0x80, 0x10}), "a fifth length byte beyond 4 bits"},
        {Hex({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), "a length of six bytes"},
        {Hex({0x80}), "a length cut short"},
        {Hex({0x05, 'a', 'b'}), "a string longer than the data"},
        {Hex({0xFF, 0xFF, 0xFF, 0xFF, 0x07}), "a huge length, refused before allocating"},
        {Hex({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "a negative length"},
        {Hex({}), "nothing at all"},
    };
    for (const auto& c : cases) {
        BinaryReader r(c.data);
        EXPECT_THROW(r.ReadString(), DataError) << c.what;
        EXPECT_EQ(r.position(), 0u) << c.what;  // a failed read consumes nothing
    }
    Bytes three = Hex({1, 2, 3});
    BinaryReader r(three);
    EXPECT_THROW(r.ReadUInt32(), DataError);
    // Succeeds because the failed four-byte read left the position at 0; bytes 1 and 2 give
    // 0x0201.
    EXPECT_EQ(r.ReadUInt16(), 0x0201);
    EXPECT_THROW(r.ReadDouble(), DataError);
    EXPECT_THROW(r.ReadExactly(2), DataError);
    // ReadBytes treats its count as an upper limit, unlike ReadExactly, which has just refused two
    // bytes with one left.
    EXPECT_EQ(r.ReadBytes(10), Hex({3}));  // whatever is left, then nothing
    EXPECT_EQ(r.ReadBytes(10), Hex({}));
    EXPECT_THROW(r.ReadChar(), DataError);
    EXPECT_THROW(r.ReadBool(), DataError);
}

TEST(Binary, InvalidUtf8ReadsAsReplacementCharacters) {
    const struct {
        Bytes body;
        const char* text;
    } cases[] = {
        {Hex({'a', 0xFF, 'b'}), "a\uFFFDb"},
        {Hex({0xC3}), "\uFFFD"},                          // cut short
        {Hex({0xE4, 0xB8, 'x'}), "\uFFFDx"},              // a broken sequence is one replacement
        {Hex({0xC0, 0xAF}), "\uFFFD\uFFFD"},              // overlong
        {Hex({0xED, 0xA0, 0x80}), "\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {Hex({0xF0, 0x9F, 0x98, 0x80}), "\U0001F600"},
    };
    for (const auto& c : cases) {
        // One byte is enough for the length prefix as long as the bodies stay under 128 bytes; a
        // longer case would need the seven-bit form.
        Bytes data{static_cast<std::uint8_t>(c.body.size())};
        data.insert(data.end(), c.body.begin(), c.body.end());
        BinaryReader r(data);
        EXPECT_EQ(r.ReadString(), c.text) << c.text;
        // Replacement changes the text but not the bytes consumed, so whatever follows a broken
        // string would still be read from the right place.
        EXPECT_TRUE(r.AtEnd());
    }
    Bytes chars = ToBytes("a中\xFF");
    BinaryReader r(chars);
    // The count is in characters, not bytes: these two take 1 + 3 bytes. The next call asks for
    // five and gets the single one that is left.
    EXPECT_EQ(r.ReadChars(2), "a中");
    EXPECT_EQ(r.ReadChars(5), "\uFFFD");
}

TEST(Binary, SeeksWithinTheData) {
    Bytes data = Hex({10, 20, 30});
    BinaryReader r(data);
    r.Seek(2);
    EXPECT_EQ(r.remaining(), 1u);
    EXPECT_EQ(r.ReadUInt8(), 30);
    r.Seek(0);
    EXPECT_EQ(r.ReadUInt8(), 10);
    // The position just past the last byte is valid and means the end; one further is an error.
    r.Seek(3);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_THROW(r.Seek(4), IndexError);
}

}  // namespace
}  // namespace Tessel
