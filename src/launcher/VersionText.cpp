#include "launcher/VersionText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace Vesk::Plugins::UpdateSys {
namespace {

constexpr std::string_view WHITE_SPACE = " \t\r\n\v\f";

bool IsSlash(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

std::optional<std::int32_t> ParseTableInt(std::string_view text) {
    const auto first = text.find_first_not_of(WHITE_SPACE);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(WHITE_SPACE) - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool IsContainedRelativePath(std::string_view path) {
    if (path.empty() || IsSlash(path.front())) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto it = std::find_if(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(), IsSlash);
        const auto end = static_cast<std::size_t>(it - path.begin());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::vector<std::string_view> SplitTableLines(std::string& text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::vector<std::string_view> lines;
    const std::string_view all = text;
    std::size_t start = 0;
    while (start < all.size()) {
        auto end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        if (end > start) lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> SplitFields(std::string_view line, char delimiter) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto end = line.find(delimiter, start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace Vesk::Plugins::UpdateSys
