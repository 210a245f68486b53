/*
 * Escapes and unescapes URL text byte by byte and finds the local path a URL stands for. The two
 * escapers differ in what they leave alone: a whole URI keeps its delimiters and existing escapes,
 * a form component keeps neither.
 */
#include "engine/web/Uri.h"

#include <cctype>
#include <cstdint>

namespace Tessel {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsReserved(unsigned char c) {
    return std::string_view(":/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Both digits must be present, so the "%" of "100%" or "%4" at the end of the text starts no
// escape.
bool StartsEscape(std::string_view text, std::size_t i) {
    return i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0;
}

void AppendEscape(std::string& out, unsigned char c) {
    out += '%';
    out += Hex[c >> 4];
    out += Hex[c & 15];
}

/// The scheme of a URL ("http", "file"), lower-cased, or empty when it has none. A single letter
/// before ":" is a drive, not a scheme.
std::string SchemeOf(std::string_view url) {
    auto colon = url.find(':');
    // "C:/data" has its colon at 1 and so gives no scheme.
    if (colon == std::string_view::npos || colon < 2) return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        scheme += static_cast<char>(std::tolower(u));
    }
    // The colon is at 2 or later, so there is a first character to test.
    return std::isalpha(static_cast<unsigned char>(scheme[0])) ? scheme : std::string();
}

}  // namespace

// "a b%20%" becomes "a%20b%20%25": the whole escape stays and the lone "%" is escaped. Running the
// result through again changes nothing.
std::string EscapeUri(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (IsUnreserved(c) || IsReserved(c) || (c == '%' && StartsEscape(text, i)))
            out += static_cast<char>(c);
        else
            AppendEscape(out, c);
    }
    return out;
}

// "a b&c" becomes "a+b%26c", and a "%" is escaped even where it starts an escape.
std::string EscapeFormComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c))
            out += ch;
        else if (c == ' ')
            out += '+';
        else
            AppendEscape(out, c);
    }
    return out;
}

// A malformed escape is copied as it stands, and "+" stays "+", so this does not reverse the form
// escaping of spaces.
std::string UnescapeUri(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && StartsEscape(text, i)) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> LocalPathOf(std::string_view url) {
    std::string scheme = SchemeOf(url);
    // A plain path is returned without unescaping, so a "%20" in a file name survives.
    if (scheme.empty()) return std::string(url);
    if (scheme != "file") return std::nullopt;
    std::string_view rest = url.substr(5);  // after "file:"
    if (rest.starts_with("//")) rest.remove_prefix(2);
    if (rest.starts_with("localhost/")) rest.remove_prefix(9);
    if (rest.empty()) return std::nullopt;
    return UnescapeUri(rest);
}

}  // namespace Tessel
