#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::VeskEngine::UI {

/// What a stretch of a message is to the "#" markup. `Text` is plain text; the others are tokens.
enum class MarkupToken : std::uint8_t {
    Text,
    Hashes,    // "##", "####", ...: a "#" each
    LineFeed,  // a line-feed character
    Return,    // "#r"
    Closer,    // "#n"
    Image,     // "#" 1 to 3 digits "#n"
    Face,      // "#" 3 digits
    Data,      // "#" 1 or 2 capitals "=" data "#n"
    Colour,    // "#" 1 or 2 capitals
};

/// One stretch of a message. `itemType` 0 is plain text, 1 a token; `value` is the text or the
/// whole token, `key` the token's captured part (its digits, data or letters; "##" for a run of
/// "#"), none for line breaks, closers and plain text.
struct MatchItem {
    std::int32_t itemType = 0;
    std::string value;
    std::optional<std::string> key;
    MarkupToken token = MarkupToken::Text;
};

/// Rewrites every anchor-style link, a backslash, "<a", an optional "=", the link data, ">", the
/// link text and "</a>" on one line, into "#L=" data "#n" text "#n". Linear in the length.
std::string ReplaceAnchorLinks(std::string_view message);

/// Splits a message into plain text and tokens, left to right without overlap; at each place the
/// first kind of token that matches wins, in the order of MarkupToken. Empty stretches of plain
/// text are left out. Linear in the length, whatever the message holds.
std::vector<MatchItem> SplitContent(std::string_view content);

/// The byte offsets at which the text elements of a UTF-8 text begin (a base character with its
/// combining marks, an emoji sequence, a Hangul syllable), followed by the text's length. Invalid
/// bytes are elements of their own.
std::vector<std::size_t> TextElementBounds(std::string_view text);

}  // namespace Vesk::VeskEngine::UI
