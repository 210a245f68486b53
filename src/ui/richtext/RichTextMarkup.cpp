/*
 * Prepares message text for the rich-text widget, which first runs ReplaceAnchorLinks to bring
 * links into the "#" form and then SplitContent to cut the result into text and tokens. Both walk
 * the message from left to right and look up closing marks through NextOf, which remembers its
 * last hit, so an unclosed mark does not cause a new scan each time. Malformed markup is no error:
 * it stays in the output as plain text or as a shorter token. TextElementBounds works apart from
 * these two and shares no state with them.
 */
#include "ui/richtext/RichTextMarkup.h"

#include <utf8proc.h>

namespace Vesk::VeskEngine::UI {

namespace {

/// The first place at or after a position where a needle begins, for positions asked in
/// increasing order: each search starts where the last one ended, so a scan costs one pass.
class NextOf {
public:
    NextOf(std::string_view text, std::string_view needle) : _text(text), _needle(needle) {}
    // A miss stays valid for every later place, so it is searched only once. With hits at 4 and 9,
    // From(2) searches and gives 4, From(3) reuses it, and From(5) searches on to 9.
    std::size_t From(std::size_t at) {
        // The first one at or after an earlier place is also the first at or after a later place
        // that it does not precede.
        if (!_searched || at < _asked || (_found != std::string_view::npos && _found < at))
            _found = _text.find(_needle, at);
        _searched = true;
        _asked = at;
        return _found;
    }

private:
    // Views only: the searched text must outlive this object.
    std::string_view _text, _needle;
    std::size_t _asked = 0, _found = std::string_view::npos;
    bool _searched = false;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}
// Counts the characters from `at` on that satisfy `is`; 0 when `at` is the end.
std::size_t RunOf(std::string_view s, std::size_t at, bool (*is)(char)) {
    std::size_t n = 0;
    while (at + n < s.size() && is(s[at + n])) ++n;
    return n;
}

}  // namespace

// In "\<a=5>shop</a>" the opener is at 0, the data starts at 4, ">" is at 5 and "</a>" at 10;
// "#L=5#nshop#n" goes out and copying resumes at 14.
std::string ReplaceAnchorLinks(std::string_view message) {
    NextOf opener(message, "\\<a"), close(message, ">"), end(message, "</a>"), feed(message, "\n");
    std::string out;
    std::size_t copied = 0, at = 0;
    while (true) {
        const std::size_t p = opener.From(at);
        if (p == std::string_view::npos) break;
        std::size_t q = p + 3;
        if (q < message.size() && message[q] == '=') ++q;
        // Neither part may cross a line: the first ">" ends the data, the first "</a>" after it the text.
        const std::size_t g = close.From(q), lineEnd = feed.From(q);
        const std::size_t e = g == std::string_view::npos ? g : end.From(g + 1);
        if (g == std::string_view::npos || e == std::string_view::npos ||
            (lineEnd != std::string_view::npos && lineEnd < e)) {
            // `copied` stays where it is, so the failed opener goes out unchanged with the next
            // stretch of plain text.
            at = p + 1;
            continue;
        }
        out.append(message.substr(copied, p - copied));
        out += "#L=";
        out.append(message.substr(q, g - q));
        out += "#n";
        out.append(message.substr(g + 1, e - g - 1));
        out += "#n";
        copied = at = e + 4;
    }
    // Each rewrite moves `copied` past a whole link, so 0 means there was none.
    if (copied == 0) return std::string(message);
    out.append(message.substr(copied));
    return out;
}

std::vector<MatchItem> SplitContent(std::string_view s) {
    std::vector<MatchItem> items;
    NextOf closer(s, "#n"), feed(s, "\n");
    std::size_t textStart = 0, p = 0;
    // Plain text is not collected as it is met: [textStart, p) is the pending stretch, and each
    // token first pushes it as an item, then itself, and moves both positions behind the token.
    const auto token = [&](std::size_t length, MarkupToken kind, std::optional<std::string> key) {
        if (p > textStart) items.push_back({0, std::string(s.substr(textStart, p - textStart)), std::nullopt});
        items.push_back({1, std::string(s.substr(p, length)), std::move(key), kind});
        p += length;
        textStart = p;
    };
    while (p < s.size()) {
        const char c = s[p];
        if (c == '\n') {
            token(1, MarkupToken::LineFeed, std::nullopt);
            continue;
        }
        // A "#" as the very last character has nothing to introduce and stays text.
        if (c != '#' || p + 1 >= s.size()) {
            ++p;
            continue;
        }
        const char next = s[p + 1];
        if (next == '#') {
            // Takes the "#" in pairs only. Of "#####r" the first four form this token, and the
            // fifth is left to begin "#r".
            std::size_t n = 2;
            while (p + n + 1 < s.size() && s[p + n] == '#' && s[p + n + 1] == '#') n += 2;
            token(n, MarkupToken::Hashes, "##");
            continue;
        }
        if (next == 'r' || next == 'n') {
            token(2, next == 'r' ? MarkupToken::Return : MarkupToken::Closer, std::nullopt);
            continue;
        }
        // The whole run of digits is counted first, because its length decides: "#12#n" is an
        // image with key "12", "#0015" is face "001" followed by the text "5", and "#1234#n" is
        // face "123", the text "4" and a closer.
        if (const std::size_t digits = RunOf(s, p + 1, IsDigit); digits > 0) {
            if (digits <= 3 && s.substr(p + 1 + digits, 2) == "#n") {
                token(digits + 3, MarkupToken::Image, std::string(s.substr(p + 1, digits)));
                continue;
            }
            if (digits >= 3) {
                token(4, MarkupToken::Face, std::string(s.substr(p + 1, 3)));
                continue;
            }
            // One or two digits without a closer: only the "#" is passed, and it joins the pending
            // text with its digits.
            ++p;
            continue;
        }
        if (const std::size_t letters = RunOf(s, p + 1, IsCapital); letters > 0) {
            if (letters <= 2 && p + 1 + letters < s.size() && s[p + 1 + letters] == '=') {
                // At least one character of data, up to the first closer after it, on one line.
                const std::size_t data = p + 2 + letters;
                // Searching from data + 1 is what demands the one character: a lone "#L=#n" finds
                // no closer here and becomes the colour "L", the text "=" and a closer.
                const std::size_t end = data < s.size() ? closer.From(data + 1) : std::string_view::npos;
                const std::size_t lineEnd = feed.From(data);
                if (end != std::string_view::npos && (lineEnd == std::string_view::npos || lineEnd >= end)) {
                    token(end + 2 - p, MarkupToken::Data, std::string(s.substr(data, end - data)));
                    continue;
                }
            }
            // Longer runs give up their first two letters only: "#RED" is the colour "RE" and the
            // text "D".
            const std::size_t n = letters < 2 ? letters : 2;
            token(n + 1, MarkupToken::Colour, std::string(s.substr(p + 1, n)));
            continue;
        }
        ++p;
    }
    if (s.size() > textStart) items.push_back({0, std::string(s.substr(textStart)), std::nullopt});
    return items;
}

// There is always one offset more than there are elements: an empty text gives {0}, and "e" with a
// two-byte combining accent gives {0, 3}.
std::vector<std::size_t> TextElementBounds(std::string_view text) {
    std::vector<std::size_t> bounds;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    // `state` carries what a pair of code points cannot show, such as whether a flag's first half
    // came before; it must start at 0 and is reset after an invalid byte, together with
    // `previous`.
    utf8proc_int32_t previous = -1, state = 0;
    utf8proc_ssize_t at = 0;
    while (at < size) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n = utf8proc_iterate(bytes + at, size - at, &cp);
        if (n <= 0) {
            // An invalid byte stands alone, as the text shows it: one replacement character.
            bounds.push_back(static_cast<std::size_t>(at));
            previous = -1;
            state = 0;
            ++at;
            continue;
        }
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, cp, &state))
            bounds.push_back(static_cast<std::size_t>(at));
        previous = cp;
        at += n;
    }
    bounds.push_back(text.size());
    return bounds;
}

}  // namespace Vesk::VeskEngine::UI
