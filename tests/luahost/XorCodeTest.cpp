#include <gtest/gtest.h>

#include "engine/foundation/Error.h"
#include "luahost/XorCode.h"

using Tessel::Bytes;
using Vesk::VeskEngine::Utils::XorCode;

TEST(XorCode, TheTableXorStartsAtTheKeyAndUndoesItself) {
    const auto& table = XorCode::PassArr();
    Bytes bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    const Bytes plain = bytes;
    for (const std::int32_t key : {XorCode::Key(), 0, 255, 256, -1, -257}) {
        Bytes scrambled = plain;
        XorCode::XorCodeFunc(scrambled, key);
        const int start = ((key % 256) + 256) % 256;
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(scrambled[i], plain[i] ^ table[(start + i) % 256]) << "key " << key << " byte " << i;
        XorCode::XorCodeFunc(scrambled, key);
        EXPECT_EQ(scrambled, plain) << key;
    }
}

TEST(XorCode, EncodeRotatesThenWritesByColumns) {
    // Five bytes in two columns: rotated by three, then written as bytes 0, 2, 4, 1, 3.
    const Bytes x{10, 11, 12, 13, 14};
    const std::int32_t key = 9;
    Bytes rotated{13, 14, 10, 11, 12};
    XorCode::XorCodeFunc(rotated, key);
    const Bytes expected{rotated[0], rotated[2], rotated[4], rotated[1], rotated[3]};
    EXPECT_EQ(XorCode::Encode(x, key, 2), expected);
    EXPECT_EQ(XorCode::Decode(expected, key, 2), x);
}

TEST(XorCode, DecodeUndoesEncodeForEveryLengthAndColumnCount) {
    for (std::size_t n = 0; n <= 40; ++n) {
        Bytes x(n);
        for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<std::uint8_t>(31 * i + n);
        for (std::int32_t columns = 1; columns <= 9; ++columns)
            for (const std::int32_t key : {0, 77, -5, 2147483647}) {
                const Bytes encoded = XorCode::Encode(x, key, columns);
                ASSERT_EQ(encoded.size(), n);
                ASSERT_EQ(XorCode::Decode(encoded, key, columns), x) << n << " bytes, " << columns << " columns";
            }
    }
    // One column leaves the order as the rotation made it.
    Bytes rotated{3, 4, 1, 2};
    XorCode::XorCodeFunc(rotated, 1);
    EXPECT_EQ(XorCode::Encode(Bytes{1, 2, 3, 4}, 1, 1), rotated);
}

TEST(XorCode, RefusesAColumnCountBelowOne) {
    for (const std::int32_t columns : {0, -3})
        for (const Bytes& x : {Bytes{}, Bytes{1, 2, 3}}) {
            EXPECT_THROW(XorCode::Encode(x, 1, columns), Tessel::ArgumentError);
            EXPECT_THROW(XorCode::Decode(x, 1, columns), Tessel::ArgumentError);
        }
}
