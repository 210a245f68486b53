/*
 * Scrambles and unscrambles bytes with a table and key taken from the settings. XorCodeFunc is the
 * shared core and its own inverse; Encode places it between a rotation and a reordering by
 * columns, and Decode undoes these steps in reverse order. Table and key are loaded and checked
 * together on first use, so a bad value in either makes both unavailable.
 */
#include "luahost/XorCode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/Error.h"
#include "engine/foundation/Settings.h"

namespace Vesk::VeskEngine::Utils {

namespace {

struct Values {
    std::array<std::uint8_t, XorCode::_len> table{};
    std::int32_t key = 0;
};

// The static is initialized once even with several threads calling. If a check throws, it stays
// uninitialized and the next call reads the settings again.
const Values& Loaded() {
    static const Values values = [] {
        Values v;
        const auto& settings = Tessel::Settings::Instance();
        const std::vector<int> table = settings.GetIntList("bundleScrambleTable");
        if (table.size() != v.table.size()) throw Tessel::Error("bundleScrambleTable must hold 256 numbers");
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i] < 0 || table[i] > 255) throw Tessel::Error("bundleScrambleTable holds a number over 255");
            v.table[i] = static_cast<std::uint8_t>(table[i]);
        }
        v.key = settings.GetInt("bundleScrambleKey");
        if (v.key <= 0) throw Tessel::Error("bundleScrambleKey must be a positive integer");
        return v;
    }();
    return values;
}

/// Each byte of `bytes` XOR the byte of `mask` at the same offset.
void XorRun(std::span<std::uint8_t> bytes, const std::uint8_t* mask) {
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= bytes.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word = 0, with = 0;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        std::memcpy(&with, mask + i, sizeof with);
        word ^= with;
        std::memcpy(bytes.data() + i, &word, sizeof word);
    }
    for (; i < bytes.size(); ++i) bytes[i] ^= mask[i];
}

// A count of 0 would visit no column and lose the bytes; a negative one would become a huge step
// when cast to size_t.
void CheckColumns(std::int32_t codenum) {
    if (codenum < 1) throw Tessel::ArgumentError("codenum must be at least 1, not " + std::to_string(codenum));
}

}  // namespace

std::int32_t XorCode::Key() {
    return Loaded().key;
}

const std::array<std::uint8_t, XorCode::_len>& XorCode::PassArr() {
    return Loaded().table;
}

std::span<std::uint8_t> XorCode::XorCodeFunc(std::span<std::uint8_t> bodyData, std::int32_t key) {
    const auto& table = PassArr();
    // A negative key counts from the end of the table, as a remainder in 0..255 does.
    auto at = static_cast<std::size_t>(((key % _len) + _len) % _len);
    // Every script the game requires passes through here: the bytes go in runs that end where the
    // table wraps, eight at a time.
    for (std::span<std::uint8_t> left = bodyData; !left.empty(); at = 0) {
        // With key 250 and 20 bytes, the first run covers 6 bytes with table entries 250 to 255;
        // the next starts at entry 0 and covers the other 14.
        const std::size_t run = std::min(left.size(), table.size() - at);
        XorRun(left.first(run), table.data() + at);
        left = left.subspan(run);
    }
    return bodyData;
}

Tessel::Bytes XorCode::Encode(Tessel::ByteSpan bytes, std::int32_t key, std::int32_t codenum) {
    CheckColumns(codenum);
    const std::size_t n = bytes.size();
    if (n == 0) return {};
    // For ABCDE, h is 3 and the rotation gives DEABC. Leaving the XOR aside, 2 columns then write
    // DAC followed by EB.
    const std::size_t h = (n + 1) / 2;
    Tessel::Bytes rotated(n);
    for (std::size_t i = 0; i < n; ++i) rotated[i] = bytes[(i + h) % n];
    XorCodeFunc(rotated, key);
    Tessel::Bytes out;
    out.reserve(n);
    const auto columns = static_cast<std::size_t>(codenum);
    // The test against n stops early when there are more columns than bytes.
    for (std::size_t j = 0; j < columns && j < n; ++j)
        for (std::size_t k = j; k < n; k += columns) out.push_back(rotated[k]);
    return out;
}

Tessel::Bytes XorCode::Decode(Tessel::ByteSpan bytes, std::int32_t key, std::int32_t codenum) {
    CheckColumns(codenum);
    const std::size_t n = bytes.size();
    if (n == 0) return {};
    // Column j holds the bytes j, j + codenum, ... of the scrambled rows, the columns one after another.
    Tessel::Bytes rows(n);
    const auto columns = static_cast<std::size_t>(codenum);
    std::size_t next = 0;
    // Walks the positions in the order Encode read them, so each byte returns to its row place.
    // This must come before the XOR, whose table offset depends on that place.
    for (std::size_t j = 0; j < columns && j < n; ++j)
        for (std::size_t k = j; k < n; k += columns) rows[k] = bytes[next++];
    XorCodeFunc(rows, key);
    // Rounded down where Encode rounds up, so the two shifts add up to n and cancel: for 5 bytes,
    // 3 and 2 turn DEABC back into ABCDE.
    const std::size_t f = n / 2;
    Tessel::Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = rows[(i + f) % n];
    return out;
}

}  // namespace Vesk::VeskEngine::Utils
