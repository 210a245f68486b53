#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/foundation/Bytes.h"

namespace Vesk::VeskEngine::Utils {

/// The byte scramble of script and protocol bundles and of scrambled record files. The table and
/// the key are deployment settings (`bundleScrambleTable`, 256 numbers; `bundleScrambleKey`, a
/// positive integer) shared with the content pipeline: bundles read back only with the values that
/// wrote them. Read once, on first use; any thread after that.
class XorCode {
public:
    static constexpr std::int32_t _len = 256;
    /// A column count for callers of Encode and Decode; nothing applies it by itself.
    static constexpr std::int32_t codeNum = 5;

    /// The key both bundle managers unscramble with.
    static std::int32_t Key();
    static const std::array<std::uint8_t, _len>& PassArr();

    /// Byte i becomes byte i XOR table[(key + i) mod 256]; the same call undoes it. In place.
    static std::span<std::uint8_t> XorCodeFunc(std::span<std::uint8_t> bodyData, std::int32_t key);
    /// Rotates by half the length (rounded up), applies the table XOR, and writes the result by
    /// columns of `codenum`. Raises ArgumentError for a `codenum` below 1.
    static Tessel::Bytes Encode(Tessel::ByteSpan bytes, std::int32_t key, std::int32_t codenum);
    /// The inverse of Encode with the same `key` and `codenum`.
    static Tessel::Bytes Decode(Tessel::ByteSpan bytes, std::int32_t key, std::int32_t codenum);
};

}  // namespace Vesk::VeskEngine::Utils
