#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/Bytes.h"

namespace Vesk::Plugins::Utils {

/// MD5 digests as the version tables store them: 32 lowercase hexadecimal digits, the digest's bytes
/// in order, high nibble first. Holds no state; safe on any thread.
class MD5Hash {
public:
    static std::string Get(Tessel::ByteSpan input);
    /// The bytes from the stream's position to its end; the stream is left at its end.
    static std::string Get(std::istream& stream);
    /// The text's UTF-8 bytes.
    static std::string Get(std::string_view text);

    /// Whether the digest equals `hash`, ignoring letter case; a mismatch (no hash included) logs a
    /// warning with both texts.
    static bool Verify(Tessel::ByteSpan input, const std::optional<std::string>& hash);
    static bool Verify(std::istream& stream, const std::optional<std::string>& hash);
    static bool Verify(std::string_view text, const std::optional<std::string>& hash);

private:
    static bool Matches(const std::string& digest, const std::optional<std::string>& hash);
};

}  // namespace Vesk::Plugins::Utils
