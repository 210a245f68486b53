#include "launcher/RemoteConfig.h"

#include <charconv>

#include "engine/foundation/Format.h"
#include "platform/BaseLogger.h"

namespace Vesk::Plugins::Common {

using Base::BaseLogger;

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

/// A decimal 32-bit integer with an optional sign, white space around it allowed.
bool ParseNumber(std::string_view text, std::int32_t& out) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

ConfigVersionData::ConfigVersionData(std::string_view verStr) {
    const auto parts = Split(verStr, '.');
    for (std::size_t i = 0; i < parts.size() && i < verNums.size(); ++i) {
        std::int32_t number = 0;
        if (!ParseNumber(parts[i], number)) {
            BaseLogger::Error("Version 为非法的版本信息字符串（文件版本格式出错{0})", std::string(verStr));
            return;
        }
        verNums[i] = number;
    }
}

bool ConfigVersionData::operator>=(const ConfigVersionData& other) const {
    for (int i = 0; i < VER_COUNT; ++i)
        if (verNums[i] < other.verNums[i]) return false;
    return true;
}

bool ConfigVersionData::operator<=(const ConfigVersionData& other) const {
    for (int i = 0; i < VER_COUNT; ++i)
        if (verNums[i] > other.verNums[i]) return false;
    return true;
}

std::string ConfigVersionData::ToString() const {
    return Tessel::Format("{0}.{1}.{2}", {verNums[0], verNums[1], verNums[2]});
}

RemoteConfig RemoteConfig::Parse(std::string_view configContent) {
    RemoteConfig config;
    if (configContent.empty()) return config;
    for (std::string_view line : Split(configContent, '\n')) {
        if (line.empty()) continue;
        const auto parts = Split(line, ' ');
        bool valid = parts.size() == 2;
        if (valid && line.front() == '#') {
            const auto versions = Split(parts[0].substr(1), '-');
            valid = versions.size() == 2;
            if (valid) config.ranges.emplace_back(versions[0], versions[1], std::string(parts[1]));
        } else if (valid) {
            config.exact.insert_or_assign(std::string(parts[0]), std::string(parts[1]));
        }
        if (!valid) BaseLogger::Error("非法的UrlList配置条目：{0}", std::string(line));
    }
    return config;
}

std::optional<std::string> RemoteConfig::ValueFor(const std::string& versionName) const {
    if (auto it = exact.find(versionName); it != exact.end()) return it->second;
    if (ranges.empty()) return std::nullopt;
    const ConfigVersionData version(versionName);
    for (const auto& range : ranges)
        if (version >= range.begin && version <= range.end) return range.value;
    return std::nullopt;
}

}  // namespace Vesk::Plugins::Common
